// The shell component of the platform layer: opening with the desktop's handlers and the help display.
#pragma once

#include "platform/shell/FileOp.h"
#include "platform/shell/HtmlHelp.h"
#include "platform/shell/ShellExec.h"
#include "platform/shell/Wallpaper.h"
