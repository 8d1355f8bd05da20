// Dialogs from templates, modal or modeless. Derived classes override the On... handlers.
#pragma once

#include "ui/window.h"

class CDialog : public CWindow {
public:
    explicit CDialog(UINT templateId, HWND parent = nullptr)
        : m_templateId(templateId), m_parent(parent), m_modal(false) {}

    // Modal run; returns the value given to EndDialog (-1 when the template cannot be loaded).
    INT_PTR DoModal();
    // Modeless window; the object stays alive until OnFinalRelease after WM_NCDESTROY.
    bool CreateModeless();
    void EndDialog(INT_PTR result);
    bool IsModal() const { return m_modal; }
    // The help F1 opens: that of the template unless set to another kind's number.
    void SetHelpId(UINT helpId) { m_helpId = helpId; }

    // The module whose resources hold the templates (the program itself by default).
    static HINSTANCE ResourceModule();

protected:
    virtual BOOL OnInitDialog() { return TRUE; }
    // Return true when the command was handled.
    virtual bool OnCommand(WORD id, WORD code, HWND control);
    virtual bool OnNotify(NMHDR* header, LRESULT& result) { (void)header; (void)result; return false; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    // Any other message; return true and set result when handled.
    virtual bool OnMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
        (void)msg; (void)wp; (void)lp; (void)result; return false;
    }
    // Called after the window is gone (modeless dialogs may delete themselves here).
    virtual void OnFinalRelease() {}

    UINT m_templateId;
    HWND m_parent;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    INT_PTR Dispatch(UINT msg, WPARAM wp, LPARAM lp);
    bool m_modal;
    UINT m_helpId = 0;
};
