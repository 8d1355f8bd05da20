// A control of a dialog taken over by a C++ object: the object's WindowProc sees the control's
// messages first and passes what it does not handle to the control's own procedure. Notifications
// the control sends to its parent come back to it through Reflect... when the parent forwards them.
#pragma once

#include "ui/window.h"

class CSubclassWindow : public CWindow {
public:
    CSubclassWindow() : m_oldProc(nullptr) {}
    ~CSubclassWindow() override;

    // Takes over the dialog's control with that id; false when there is none.
    bool SubclassDlgItem(HWND dialog, int id);
    bool SubclassWindow(HWND hwnd);
    void UnsubclassWindow();

    // Notifications from the parent's WM_NOTIFY / WM_COMMAND: handed to the control object
    // they came from, if it is one of these. True when that object handled it.
    static bool ReflectNotify(NMHDR* header, LRESULT& result);
    static bool ReflectCommand(WORD id, WORD code, HWND control, LRESULT& result);

protected:
    virtual LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) { return CallDefault(msg, wp, lp); }
    virtual bool OnReflectedNotify(NMHDR* header, LRESULT& result) { (void)header; (void)result; return false; }
    virtual bool OnReflectedCommand(WORD code, LRESULT& result) { (void)code; (void)result; return false; }
    // Called while WM_NCDESTROY is handled, after the control's own procedure has run.
    virtual void OnDetached() {}
    LRESULT CallDefault(UINT msg, WPARAM wp, LPARAM lp);

private:
    static LRESULT CALLBACK Thunk(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    WNDPROC m_oldProc;
};
