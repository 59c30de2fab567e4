// The base of the control's mouse tools: the control owns one current tool.
#pragma once

class CSelectTool {
public:
    virtual ~CSelectTool() = default;
    // The tool's kind number, as CallMenuCom's tool-type query reports it.
    virtual int ToolType() const = 0;
};
