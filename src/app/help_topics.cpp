/*
 * Finds the help topic for a window's help number by walking a fixed table from top to bottom.
 */
#include "app/help_topics.h"

#include "resource.h"
#include "resource_keyserver.h"

namespace {

// The topic is a string literal, so the pointer HelpTopicFor returns stays valid and is not to be
// freed.
struct HelpTopic {
    unsigned helpId;
    const char* topic;
};

// The names are the help file's \cfg{winhelp-topic} names.
const HelpTopic kTopics[] = {
    {IDD_PASSPHRASE, "passphrase"},
    {IDD_OUTPUT_EXISTS, "files_exists"},
    {IDD_RESULTS, "window_results"},
    {IDD_CLIPBOARD_EDITOR, "window_results"},
    {IDD_ABOUT, "window_menu"},
    {IDD_TEXT_INPUT, "keys_server"},
    {IDD_USER_ID, "keys_choose"},
    {IDD_SIMPLE_USER_ID, "keys_choose"},
    {IDH_KEY_RING_WINDOW, "keys_rings"},
    {IDD_GROUP, "keys_groups"},
    {IDD_PROGRESS, "keys_server"},
    {IDD_OPTIONS_ENCRYPTION, "options_encryption"},
    {IDD_OPTIONS_DECRYPTION, "options_decryption"},
    {IDD_OPTIONS_SIGNING, "options_signing"},
    {IDD_OPTIONS_DISPLAY, "options_display"},
    {IDD_OPTIONS_PGP, "options_pgp"},
    {IDD_OPTIONS_KEYS, "options_keys"},
    {IDD_OPTIONS_KEY_SERVER, "options_server"},
    {IDD_KEY_SERVER_COMMANDS, "options_server"},
    {IDD_OPTIONS_OTHER, "options_other"},
};

}  // namespace

const char* HelpTopicFor(unsigned helpId) {
    // The first match wins, so a second row for the same number would never be reached. Different
    // numbers may share a topic, as IDD_USER_ID and IDD_SIMPLE_USER_ID share "keys_choose".
    for (const HelpTopic& t : kTopics)
        if (t.helpId == helpId) return t.topic;
    return nullptr;
}
