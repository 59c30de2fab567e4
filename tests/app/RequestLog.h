// Records what the layer asks the desktop (shell opening, help display, print dialogs) through the
// modal hook, so that nothing real opens, and answers from a function.
#pragma once

#include <functional>
#include <vector>

#include "platform/Afx.h"

namespace apptest {

struct RequestLog {
    struct Request {
        int kind = 0;
        CString fileName;
        CString text;
        CString caption;
        UINT type = 0;
        MvPrintDialogQuestion print; // the fields a print dialog was started with
    };
    // answer: gets each question (print ones may be changed) and returns the button.
    explicit RequestLog(std::function<int(MvModalQuestion&)> answer = [](MvModalQuestion&) { return IDOK; })
    {
        MvSetModalHook([this, answer](MvModalQuestion& q) {
            Request r{q.kind, q.fileName, q.text, q.caption, q.type, {}};
            if (MvPrintDialogQuestion* p = MvAsPrintDialog(q))
                r.print = *p;
            asked.push_back(r);
            return answer(q);
        });
    }
    ~RequestLog() { MvSetModalHook(nullptr); }
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    std::vector<Request> asked;
};

} // namespace apptest
