// The key server that "Defaults" on the options sheet writes: a public HKP server.
#pragma once

namespace keyserver_defaults {
constexpr const char* kHost = "keyserver.ubuntu.com";
constexpr int kPort = 11371;
constexpr const char* kExtractPath = "/pks/lookup?op=get&exact=on&search=%s";
constexpr const char* kAddPath = "/pks/add";
constexpr const char* kInfoPath = "/pks/lookup?op=vindex&fingerprint=on&search=%s";
constexpr const char* kAddTextField = "keytext";
}  // namespace keyserver_defaults
