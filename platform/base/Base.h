// The base component of the platform layer: everything below the windows and drawing.
#pragma once

#include "platform/base/WinTypes.h"
#include "platform/base/String.h"
#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/Exceptions.h"
#include "platform/base/Collections.h"
#include "platform/base/Time.h"
#include "platform/base/Memory.h"
#include "platform/base/File.h"
#include "platform/base/FileSystem.h"
#include "platform/base/Archive.h"
#include "platform/base/Sync.h"
#include "platform/base/Thread.h"
#include "platform/base/Profile.h"
#include "platform/base/Folders.h"
#include "platform/base/Resource.h"
