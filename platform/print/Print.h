// The printing component of the platform layer.
#pragma once

#include "platform/print/PrintDlg.h"
