// The COM and compound-file layer: what the program's code includes through platform/Afx.h.
#pragma once

#include "platform/ole/ClassRegistry.h"
#include "platform/ole/ClientItem.h"
#include "platform/ole/Connection.h"
#include "platform/ole/Control.h"
#include "platform/ole/ControlModule.h"
#include "platform/ole/ControlSite.h"
#include "platform/ole/Dispatch.h"
#include "platform/ole/Guid.h"
#include "platform/ole/Module.h"
#include "platform/ole/OleObject.h"
#include "platform/ole/Persist.h"
#include "platform/ole/Storage.h"
#include "platform/ole/StreamFile.h"
#include "platform/ole/TypeInfo.h"
#include "platform/ole/Unknown.h"
#include "platform/ole/Variant.h"
