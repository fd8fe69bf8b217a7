// What the port list's window tells us, put off until the window has finished: a pick made in
// the open drop-down goes out once the list has closed, a pick with the list closed and every
// edit once the current message is done. A handler may then open a window (the port dialog)
// without the list or the edit still in the middle of its own work. No Windows header.
#pragma once

#include <deque>
#include <string>

namespace ui::win32 {

class ComboDeferral {
public:
    // The selection changed; true: post the pick now, false: it waits for CloseUp.
    bool SelectionChanged(bool listOpen) {
        waiting_ = listOpen;
        return !listOpen;
    }
    // The list closed; true: post the pick that waited for it.
    bool CloseUp() {
        const bool was = waiting_;
        waiting_ = false;
        return was;
    }
    // The edit field's text after one key: each one is posted, and delivered in order.
    void Edited(std::string text) { edits_.push_back(std::move(text)); }
    bool TakeEdit(std::string& text) {
        if (edits_.empty()) return false;
        text = std::move(edits_.front());
        edits_.pop_front();
        return true;
    }

private:
    bool waiting_ = false;
    std::deque<std::string> edits_;
};

}  // namespace ui::win32
