// The base component of the platform layer: everything below the windows and drawing.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/base/String.h"
#include "platform/base/Geometry.h"
