// The window component of the platform layer.
#pragma once

#include "platform/window/Activity.h"
#include "platform/window/Clipboard.h"
#include "platform/window/CmdTarget.h"
#include "platform/window/CommandIds.h"
#include "platform/window/DocView.h"
#include "platform/window/Menu.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Messages.h"
#include "platform/window/WinApp.h"
#include "platform/window/WindowDC.h"
#include "platform/window/Wnd.h"
