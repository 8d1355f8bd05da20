/*
 * Imitates encrypting, signing and decrypting a file without any cryptography. ActOnFileOption
 * sorts the arguments and hands one input file to Encrypt, SignDetached or Decrypt, whose return
 * value becomes the exit code. Encrypt puts a marker and the file's name before the content, and
 * Decrypt looks for that same marker, so the two must agree on the layout. Before writing, all
 * three ask MayWrite about a name that is already taken.
 */
#include "file_options.h"

#include <windows.h>

#include <cstdio>

#include "stub_io.h"

namespace {

// What the stand-in's "encryption" carries: a marker, the original file name and the content.
const char kMarker[] = "stub message:";

// A dot counts only after the last separator, so "C:\a.b\file" stays whole: its dot is at 4, its
// name starts at 7.
std::string WithoutExtension(const std::string& path) {
    size_t name = path.find_last_of("\\/:");
    name = name == std::string::npos ? 0 : name + 1;
    size_t dot = path.rfind('.');
    return dot == std::string::npos || dot < name ? path : path.substr(0, dot);
}

std::string NameOf(const std::string& path) {
    size_t slash = path.find_last_of("\\/:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Keeps the trailing separator, so a name can be appended directly; a bare file name gives an
// empty folder.
std::string FolderOf(const std::string& path) { return path.substr(0, path.size() - NameOf(path).size()); }

bool Exists(const std::string& path) { return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// PGP in batch mode does not replace an output file (exit code 3); in a console it asks.
bool MayWrite(const std::string& out, bool batch) {
    if (!Exists(out)) return true;
    if (batch) {
        std::printf("\n\aOutput file '%s' already exists.\n", out.c_str());
        std::printf("\nFor a usage summary, type:  pgp -h\nFor more detailed help, consult the PGP User's Guide.\n");
        return false;
    }
    std::printf("\n\aOutput file '%s' already exists.  Overwrite (y/N)? ", out.c_str());
    // Which key was pressed is not looked at: the run goes on as if the answer were yes.
    StubWaitForKey();
    std::printf("y\n");
    return true;
}

void NoSuchFile(const std::string& file) { std::printf("\n\aFile '%s' does not exist.\n", file.c_str()); }

int Encrypt(const std::string& option, const std::string& file, bool batch) {
    std::string content;
    if (!StubReadFile(file, content)) {
        NoSuchFile(file);
        return 1;
    }
    // The letter may stand anywhere in the option, so "-ea" and "-esa" both select armor.
    bool armor = option.find('a') != std::string::npos;
    std::string out = WithoutExtension(file) + (armor ? ".asc" : ".pgp");
    if (!MayWrite(out, batch)) return 3;
    // The line feed ends the stored name. Decrypt cuts at the first one, so line feeds in the
    // content do no harm.
    std::string message = std::string(kMarker) + NameOf(file) + "\n" + content;
    if (!StubWriteFile(out, armor ? StubArmor(message, "PGP MESSAGE") : message)) {
        std::printf("\nUnable to create ciphertext file '%s'\n", out.c_str());
        return 2;
    }
    std::printf(armor ? "Transport armor file: %s\n" : "Ciphertext file: %s\n", out.c_str());
    return 0;
}

int SignDetached(const std::string& file, bool batch) {
    // The content does not enter the signature, so it is enough that the file exists.
    if (!Exists(file)) {
        NoSuchFile(file);
        return 1;
    }
    std::string out = WithoutExtension(file) + ".sig";
    if (!MayWrite(out, batch)) return 3;
    if (!StubWriteFile(out, "\x89 stub signature of " + NameOf(file))) return 2;
    std::printf("Signature file: %s\n", out.c_str());
    return 0;
}

int Decrypt(const std::string& file, bool restoreName, bool batch) {
    std::string text;
    if (!StubReadFile(file, text)) {
        NoSuchFile(file);
        return 1;
    }
    std::string message = StubDearmor(text);
    // The -1 leaves out the terminating zero, which gives 13 characters. A shorter message
    // compares unequal and ends here too.
    if (message.compare(0, sizeof kMarker - 1, kMarker) != 0) {
        std::printf("\nError: Bad ASCII armor or not a PGP file.\n");
        return 1;
    }
    size_t line = message.find('\n');
    // With "stub message:a.txt\nHi" the line feed is at 18, so the name is 18 - 13 = 5 characters
    // long and the content starts at 19.
    std::string name = message.substr(sizeof kMarker - 1, line - (sizeof kMarker - 1));
    std::string out = restoreName ? FolderOf(file) + name : WithoutExtension(file);
    // PGP names the output before it finds that the name is taken.
    std::printf("Plaintext filename: %s", out.c_str());
    // No line end has been printed yet, because MayWrite's own text begins with one.
    if (!MayWrite(out, batch)) return 3;
    std::printf("\n");
    if (!StubWriteFile(out, message.substr(line + 1))) return 2;
    // Success shares code 1 with a missing or unreadable input, so callers must look for the
    // output file to tell them apart.
    return 1;  // no good signature was checked
}

}  // namespace

int ActOnFileOption(const std::vector<std::string>& args) {
    bool batch = false;
    std::vector<std::string> plain;
    for (const std::string& a : args) {
        if (a == "+batchmode") batch = true;
        else if (!a.empty() && a[0] != '+') plain.push_back(a);
    }
    int code = 0;
    if (plain.empty()) return 0;
    // From here the first argument decides: an option needs a file after it, while a name without
    // a dash must stand alone to be decrypted. Other combinations leave the code at 0.
    const std::string& first = plain[0];
    if (first == "-sb" && plain.size() > 1) {
        code = SignDetached(plain[1], batch);
    } else if (first.size() > 1 && first[0] == '-' && (first[1] == 'e' || first[1] == 'c') && plain.size() > 1) {
        code = Encrypt(first, plain[1], batch);
    } else if (first == "-p" && plain.size() > 1) {
        code = Decrypt(plain[1], true, batch);
    } else if (first[0] != '-' && plain.size() == 1) {
        code = Decrypt(first, false, batch);
    }
    std::fflush(stdout);
    return code;
}
