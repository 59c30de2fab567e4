// The printing component of the platform layer.
#pragma once

#include "platform/print/PrintDlg.h"
#include "platform/print/PrintInfo.h"
#include "platform/print/PrintPreview.h"
