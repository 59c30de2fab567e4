// One record of the control's undo and redo lists.
#pragma once

struct UndoRecord {
    virtual ~UndoRecord() = default;
};
