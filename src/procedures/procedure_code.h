// The procedure codes: what a request asks the procedure engine to do. Also the run kind handed
// to the command runner for the clipboard and file procedures.
#pragma once

enum ProcedureCode : unsigned short {
    PROC_ENCRYPT = 1,
    PROC_DECRYPT = 2,
    PROC_SIGN_OR_CHECK = 3,
    PROC_ENCRYPT_SIGN = 5,
    PROC_EMPTY_CLIPBOARD = 6,
    PROC_VIEW_CLIPBOARD = 7,
    PROC_FILE_ENCRYPT = 8,
    PROC_FILE_ENCRYPT_SIGN = 9,
    PROC_FILE_DECRYPT = 10,
    PROC_FILE_SIGN = 11,
    PROC_FILE_CHECK = 12,
    PROC_KEY_GENERATE = 14,
    PROC_KEY_EXTRACT = 15,
    PROC_KEY_ADD = 16,
    PROC_KEY_REMOVE = 17,
    PROC_KEY_REVOKE = 18,
    PROC_KEY_DISABLE = 19,
    PROC_KEY_SIGN = 20,
    PROC_KEY_EDIT_TRUST = 21,
    PROC_KEY_EDIT = 22,
    PROC_KEY_FINGERPRINT = 23,
    PROC_KEY_SIGNATURES = 24,
};

// Run kinds of the command runner that are not procedures.
enum RunKind {
    RUN_CAPTURED = 200,     // batch run whose output is captured (signature checks, listings)
    RUN_KEY_EXTRACT = 201,  // batch run of key extraction; visible only with ShowDosWindow
    RUN_INTERACTIVE = 208,  // PGP talks to the user in its console (adding, generating, editing keys)
};
