/*
 * Turns a PGP 2.6 style argument list into a PgpRequest. ParsePgpArguments first sorts the
 * arguments into settings, key command, option letters and operands, and only then chooses an
 * action, so options may stand before or after file names. A request that cannot be understood
 * comes back with its error text set. ApplyDefaults is meant to run on the parsed request, because
 * it fills in what the arguments left open and then decides again between a clear and an attached
 * signature.
 */
#include "adapter/pgp_request.h"

namespace {

// Only a is folded to lower case, so b must be given in lower case. Just the letters A to Z are
// folded, independent of locale.
bool EqualsNoCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != y) return false;
    }
    return i == a.size() && !b[i];
}

bool OnValue(const std::string& v) {
    // A bare "+armor" has an empty value and counts as on. Any word not listed here, "off"
    // included, counts as off.
    return v.empty() || EqualsNoCase(v, "on") || EqualsNoCase(v, "1") || EqualsNoCase(v, "yes");
}

void TakeSetting(PgpRequest& r, const std::string& arg) {
    std::string body = arg.substr(1), name = body, value;
    // Splits at the first "=", so "+comment=a=b" gives the value "a=b".
    size_t eq = body.find('=');
    if (eq != std::string::npos) {
        name = body.substr(0, eq);
        value = body.substr(eq + 1);
    }
    if (EqualsNoCase(name, "batchmode")) r.batch = OnValue(value);
    else if (EqualsNoCase(name, "armor")) r.armor = OnValue(value);
    else if (EqualsNoCase(name, "textmode")) r.text = OnValue(value);
    else if (EqualsNoCase(name, "armorlines")) {
        r.armorLines = ArmorLinesValue(value);
        // The has flags let ApplyDefaults tell an explicit setting from an absent one, so
        // "+clearsig=off" wins over a default of on.
        r.hasArmorLines = true;
    } else if (EqualsNoCase(name, "clearsig")) {
        r.clearSig = OnValue(value);
        r.hasClearSig = true;
    }
    else if (EqualsNoCase(name, "comment")) {
        r.comment = value;
        r.hasComment = true;
    }
    // Other settings (force, verbose...) change nothing the adapter does.
}

PgpRequest Invalid(const std::string& why) {
    // Starts from a fresh request, so nothing parsed before the error is carried along.
    PgpRequest r;
    r.error = why;
    return r;
}

}  // namespace

PgpRequest ParsePgpArguments(const std::vector<std::string>& args) {
    PgpRequest r;
    std::string letters, keyLetters;
    std::vector<std::string> operands;
    bool keyCommand = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.size() > 1 && a[0] == '+') {
            TakeSetting(r, a);
            continue;
        }
        // A lone "-" or "+" and an empty argument are operands too.
        if (a.size() < 2 || a[0] != '-') {
            operands.push_back(a);
            continue;
        }
        // Only the first -k argument selects the key command. In a later one the k is collected as
        // a plain letter and refused below as unknown.
        if (a[1] == 'k' && !keyCommand) {
            keyCommand = true;
            keyLetters = a.substr(2);
            continue;
        }
        for (size_t j = 1; j < a.size(); ++j) {
            char c = a[j];
            // "-eao out.asc" collects e and a, then takes out.asc as the output; "-eaoout.asc"
            // does the same. The ++i keeps the value from being read again as an operand, and a
            // value is accepted even if it starts with "-".
            if (c == 'o' || c == 'u' || c == 'z') {
                // The value is the rest of this argument or the next argument.
                std::string value = a.substr(j + 1);
                if (value.empty()) {
                    if (i + 1 >= args.size()) return Invalid(std::string("-") + c + " needs a value");
                    value = args[++i];
                }
                if (c == 'o') r.output = value;
                else if (c == 'u') r.signer = value;
                else {
                    r.passPhrase = value;
                    r.hasPassPhrase = true;
                }
                break;
            }
            letters += c;
        }
    }
    // A trailing a on a key command means armor only after another letter: "-kxa" is extract with
    // armor, while "-ka" is key add.
    r.armor = r.armor || letters.find('a') != std::string::npos ||
              (keyLetters.size() > 1 && keyLetters.back() == 'a');
    r.text = r.text || letters.find('t') != std::string::npos;
    r.keepName = letters.find('p') != std::string::npos;
    const bool e = letters.find('e') != std::string::npos;
    const bool c = letters.find('c') != std::string::npos;
    const bool s = letters.find('s') != std::string::npos;
    const bool b = letters.find('b') != std::string::npos;
    const bool h = letters.find('h') != std::string::npos;
    // Runs before any action is chosen, so an unknown letter is refused for key commands and help
    // as well.
    for (char x : letters) {
        if (std::string("eacstbph").find(x) == std::string::npos)
            return Invalid(std::string("unknown option -") + x);
    }

    if (keyCommand) {
        std::string k = keyLetters;
        if (!k.empty() && k.back() == 'a' && k != "a") k.pop_back();  // -kxa: armor, taken above
        if (k == "a") r.action = PgpAction::KeyAdd;
        else if (k == "x") r.action = PgpAction::KeyExtract;
        else if (k == "v" || k == "vv" || k == "l") r.action = PgpAction::KeyView, r.verbose = k != "v";
        else if (k == "vc") r.action = PgpAction::KeyFingerprint;
        else if (k == "c") r.action = PgpAction::KeyCheck;
        else if (k == "r") r.action = PgpAction::KeyRemove;
        else if (k == "d") r.action = PgpAction::KeyDisable;
        else if (k == "s") r.action = PgpAction::KeySign;
        else if (k == "e") r.action = PgpAction::KeyEdit;
        else if (k == "g") r.action = PgpAction::KeyGenerate;
        else return Invalid("unknown key option -k" + keyLetters);
        if (r.action == PgpAction::KeyAdd) {
            if (operands.empty()) return Invalid("-ka needs a key file");
            r.file = operands[0];
        } else if (r.action == PgpAction::KeyExtract) {
            if (operands.empty()) return Invalid("-kx needs a user ID");
            r.userIds.push_back(operands[0]);
            if (operands.size() > 1) r.secondFile = operands[1];
        } else if (r.action != PgpAction::KeyGenerate) {
            // Viewing, checking and fingerprints work without a user ID and then cover no
            // particular key; the other commands that get here need one.
            if (operands.empty() && r.action != PgpAction::KeyView && r.action != PgpAction::KeyCheck &&
                r.action != PgpAction::KeyFingerprint)
                return Invalid("the key command needs a user ID");
            if (!operands.empty()) r.userIds.push_back(operands[0]);
            // -kv, -kvc, -kc: the key ring to look in.
            if (operands.size() > 1) r.secondFile = operands[1];
        }
        return r;
    }
    // Tested before the operand check, so help needs no file name.
    if (h) {
        r.action = PgpAction::Help;
        return r;
    }
    if (operands.empty()) return Invalid("no file given");
    r.file = operands[0];
    if (e || c) {
        if (e && c) return Invalid("-e and -c together");
        r.sign = s;
        r.action = e ? PgpAction::Encrypt : PgpAction::Conventional;
        // Everything after the file is taken as a user ID. Only -e insists on at least one.
        r.userIds.assign(operands.begin() + 1, operands.end());
        if (e && r.userIds.empty()) return Invalid("no recipient given");
    } else if (s) {
        if (b) r.action = PgpAction::SignDetached;
        else r.action = r.text && r.armor && r.clearSig ? PgpAction::ClearSign : PgpAction::SignAttached;
    } else if (operands.size() >= 2) {
        r.action = PgpAction::CheckDetached;
        r.secondFile = operands[1];
    } else {
        r.action = PgpAction::Decrypt;
    }
    return r;
}

void ApplyDefaults(PgpRequest& request, const PgpDefaults& defaults) {
    // Armor and text are combined with "or", so a default can switch them on but never off.
    request.armor = request.armor || defaults.armor;
    request.text = request.text || defaults.text;
    if (!request.hasClearSig) request.clearSig = defaults.clearSig;
    if (!request.hasArmorLines) request.armorLines = defaults.armorLines;
    // Must follow the merging above. "-sat" alone parses as SignAttached, and a clearSig default
    // of on turns it into ClearSign here. A detached signature is left as it is.
    if (request.action == PgpAction::SignAttached || request.action == PgpAction::ClearSign)
        request.action = request.text && request.armor && request.clearSig ? PgpAction::ClearSign : PgpAction::SignAttached;
}

int TrustCountValue(const std::string& text, int fallback) {
    size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos) return fallback;
    if (text[i] == '+') ++i;
    int n = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        digits = true;
        // Once n passes the limit the remaining digits are read but not added, which prevents
        // overflow; the result is then capped.
        if (n <= kMaxTrustCount) n = n * 10 + (text[i] - '0');
    }
    // "+3x" gives 3, as text after the digits is ignored, while "0", "-2" and "abc" give the
    // fallback.
    if (!digits || n < 1) return fallback;
    return n > kMaxTrustCount ? kMaxTrustCount : n;
}

int ArmorLinesValue(const std::string& text) {
    size_t i = text.find_first_not_of(" \t");
    // 0 means the armor is not split into parts. Blank, negative and non-numeric text all lead to
    // it.
    if (i == std::string::npos) return 0;
    if (text[i] == '-') return 0;
    if (text[i] == '+') ++i;
    long long n = 0;
    // The loop ends as soon as n exceeds the limit, so a long row of digits cannot overflow and is
    // capped below.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9' && n <= kMaxArmorLines; ++i) n = n * 10 + (text[i] - '0');
    return n > kMaxArmorLines ? kMaxArmorLines : static_cast<int>(n);
}
