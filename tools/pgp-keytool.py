#!/usr/bin/env python3
"""Makes a PGP 2.x key pair: a version 3 RSA key with one user ID and an MD5 self-signature.

The secret key is protected as PGP 2.6 protects it (IDEA in CFB mode, key = MD5 of the pass
phrase, the MPI bit counts in clear, a 16-bit checksum), so PGP 2.6 and GnuPG 1.4 both read it.
The rings are written in the old packet format with PGP's trust packets; a new key goes to the
front of an existing ring, as PGP puts it.

The pass phrase is read from standard input (its first line), never from the command line.

    printf '%s\\n' 'demo secret' | pgp-keytool.py --user-id 'Demo <demo@example.org>' \\
        --pubring pubring.pgp --secring secring.pgp --export demo.asc

    pgp-keytool.py --public-only --user-id 'Maker <keys@example.org>' --export maker.asc
"""
import argparse
import base64
import hashlib
import os
import secrets
import struct
import sys
import time

# ---- numbers

_SMALL_PRIMES = [p for p in range(3, 2000, 2) if all(p % q for q in range(3, int(p ** 0.5) + 1, 2))]


def _is_probable_prime(n, rounds=40):
    if n < 2:
        return False
    for p in _SMALL_PRIMES:
        if n % p == 0:
            return n == p
    d, s = n - 1, 0
    while d % 2 == 0:
        d //= 2
        s += 1
    for _ in range(rounds):
        a = secrets.randbelow(n - 3) + 2
        x = pow(a, d, n)
        if x in (1, n - 1):
            continue
        for _ in range(s - 1):
            x = pow(x, 2, n)
            if x == n - 1:
                break
        else:
            return False
    return True


def _random_prime(bits):
    while True:
        # Top two bits set, so that the product of two such primes has exactly 2*bits bits.
        n = secrets.randbits(bits) | (3 << (bits - 2)) | 1
        if _is_probable_prime(n):
            return n


def make_rsa(bits):
    """Returns (n, e, d, p, q, u) with p < q and u = p^-1 mod q, as PGP 2 stores them."""
    half = bits // 2
    while True:
        p = _random_prime(half)
        q = _random_prime(bits - half)
        if p == q:
            continue
        if p > q:
            p, q = q, p
        n = p * q
        if n.bit_length() != bits:
            continue
        phi = (p - 1) * (q - 1)
        e = 17
        while _gcd(e, phi) != 1:
            e += 2
        d = pow(e, -1, phi)
        u = pow(p, -1, q)
        return n, e, d, p, q, u


def _gcd(a, b):
    while b:
        a, b = b, a % b
    return a


def _int_bytes(v):
    return v.to_bytes((v.bit_length() + 7) // 8, "big")


def mpi(v):
    return struct.pack(">H", v.bit_length()) + _int_bytes(v)


# ---- IDEA (for the secret key's protection)

def _mul(a, b):
    a = a or 0x10000
    b = b or 0x10000
    return (a * b % 0x10001) & 0xFFFF


def _idea_subkeys(key):
    k = int.from_bytes(key, "big")
    out = []
    while len(out) < 52:
        for i in range(8):
            out.append((k >> (112 - 16 * i)) & 0xFFFF)
        k = ((k << 25) | (k >> 103)) & ((1 << 128) - 1)
    return out[:52]


def idea_encrypt_block(sub, block):
    x1, x2, x3, x4 = struct.unpack(">4H", block)
    for r in range(8):
        k = sub[6 * r:6 * r + 6]
        x1 = _mul(x1, k[0])
        x2 = (x2 + k[1]) & 0xFFFF
        x3 = (x3 + k[2]) & 0xFFFF
        x4 = _mul(x4, k[3])
        t0 = _mul(x1 ^ x3, k[4])
        t1 = _mul((t0 + (x2 ^ x4)) & 0xFFFF, k[5])
        t0 = (t0 + t1) & 0xFFFF
        x1 ^= t1
        x4 ^= t0
        x2, x3 = x3 ^ t1, x2 ^ t0
    k = sub[48:52]
    return struct.pack(">4H", _mul(x1, k[0]), (x3 + k[1]) & 0xFFFF, (x2 + k[2]) & 0xFFFF, _mul(x4, k[3]))


def protect_secret_mpis(passphrase, values):
    """cipher byte, IV, the MPIs with clear bit counts and CFB data resynchronised at each MPI,
    and the checksum of the clear MPIs."""
    sub = _idea_subkeys(hashlib.md5(passphrase).digest())
    iv = secrets.token_bytes(8)
    stream = bytearray(iv)
    body = bytearray([1]) + iv
    checksum = 0
    for v in values:
        clear = mpi(v)
        checksum = (checksum + sum(clear)) & 0xFFFF
        body += clear[:2]
        data = clear[2:]
        reg = bytes(stream[-8:])
        enc = bytearray()
        for i in range(0, len(data), 8):
            chunk = data[i:i + 8]
            ks = idea_encrypt_block(sub, reg)
            c = bytes(a ^ b for a, b in zip(chunk, ks))
            enc += c
            reg = c
        stream += enc
        body += enc
    return bytes(body) + struct.pack(">H", checksum)


# ---- packets

def packet(tag, body):
    # PGP 2 writes keys and signatures with a two-byte length, user IDs and trust with one.
    if tag in (12, 13) and len(body) < 0x100:
        return bytes([0x80 | (tag << 2)]) + bytes([len(body)]) + body
    return bytes([0x80 | (tag << 2) | 1]) + struct.pack(">H", len(body)) + body


_MD5_PREFIX = bytes.fromhex("3020300c06082a864886f70d020505000410")


def rsa_sign_md5(n, d, digest):
    k = (n.bit_length() + 7) // 8
    t = _MD5_PREFIX + digest
    em = b"\x00\x01" + b"\xff" * (k - len(t) - 3) + b"\x00" + t
    return pow(int.from_bytes(em, "big"), d, n)


class KeyPair:
    def __init__(self, bits, user_id, created):
        self.n, self.e, self.d, self.p, self.q, self.u = make_rsa(bits)
        self.user_id = user_id.encode("latin-1")
        self.created = created
        self.key_id = self.n & ((1 << 64) - 1)

    def public_body(self):
        return b"\x03" + struct.pack(">IH", self.created, 0) + b"\x01" + mpi(self.n) + mpi(self.e)

    def self_signature(self):
        body = self.public_body()
        h = hashlib.md5()
        h.update(b"\x99" + struct.pack(">H", len(body)) + body)
        h.update(self.user_id)
        extra = b"\x10" + struct.pack(">I", self.created)
        h.update(extra)
        digest = h.digest()
        sig = rsa_sign_md5(self.n, self.d, digest)
        return packet(2, b"\x03\x05" + extra + self.key_id.to_bytes(8, "big") + b"\x01\x01"
                      + digest[:2] + mpi(sig))

    def public_block(self):
        """Key, user ID and self-signature, as an extracted key carries them."""
        return packet(6, self.public_body()) + packet(13, self.user_id) + self.self_signature()

    def public_ring_entry(self):
        # Trust: own key, ultimate and buck-stop; user ID complete; own signature checked ultimate.
        trust = lambda b: packet(12, bytes([b]))
        return (packet(6, self.public_body()) + trust(0x87) + packet(13, self.user_id) + trust(0x03)
                + self.self_signature() + trust(0xC7))

    def secret_ring_entry(self, passphrase):
        body = self.public_body() + protect_secret_mpis(passphrase, [self.d, self.p, self.q, self.u])
        return packet(5, body) + packet(13, self.user_id)

    def fingerprint(self):
        return hashlib.md5(_int_bytes(self.n) + _int_bytes(self.e)).hexdigest().upper()

    def listing(self):
        date = time.strftime("%Y/%m/%d", time.gmtime(self.created))
        return ("Type Bits/KeyID    Date       User ID\n"
                "pub  %4d/%08X %s %s\n" % (self.n.bit_length(), self.key_id & 0xFFFFFFFF, date,
                                          self.user_id.decode("latin-1")))


def _crc24(data):
    crc = 0xB704CE
    for b in data:
        crc ^= b << 16
        for _ in range(8):
            crc <<= 1
            if crc & 0x1000000:
                crc ^= 0x1864CFB
    return crc & 0xFFFFFF


def armor(data, kind="PUBLIC KEY BLOCK"):
    text = base64.b64encode(data).decode("ascii")
    lines = ["-----BEGIN PGP %s-----" % kind, "Version: 2.6.3i", ""]
    lines += [text[i:i + 64] for i in range(0, len(text), 64)]
    lines.append("=" + base64.b64encode(_crc24(data).to_bytes(3, "big")).decode("ascii"))
    lines.append("-----END PGP %s-----" % kind)
    return "\n".join(lines) + "\n"


def _prepend(path, entry):
    old = b""
    if os.path.exists(path):
        with open(path, "rb") as f:
            old = f.read()
    with open(path, "wb") as f:
        f.write(entry + old)


def main(argv):
    ap = argparse.ArgumentParser(description="Make a PGP 2.x RSA key pair (version 3 key, MD5 self-signature).")
    ap.add_argument("--user-id", required=True)
    ap.add_argument("--bits", type=int, default=1024, choices=range(512, 2049), metavar="384..2048")
    ap.add_argument("--created", type=int, help="creation time (seconds since 1970, UTC); default now")
    ap.add_argument("--pubring", help="public key ring to put the key at the front of (made when missing)")
    ap.add_argument("--secring", help="secret key ring likewise; needs the pass phrase on standard input")
    ap.add_argument("--export", help="write the listing line and the armored public key block here")
    ap.add_argument("--crlf", action="store_true", help="write the export with CR LF line ends")
    ap.add_argument("--public-only", action="store_true", help="make no secret key and read no pass phrase")
    args = ap.parse_args(argv)
    if args.bits % 2:
        ap.error("--bits must be even")
    if not (args.pubring or args.secring or args.export):
        ap.error("nothing to write: give --pubring, --secring or --export")
    if args.secring and args.public_only:
        ap.error("--secring needs a secret key")
    try:
        args.user_id.encode("latin-1")
    except UnicodeEncodeError:
        ap.error("the user ID must be Latin-1 text")
    if not args.user_id or len(args.user_id.encode("latin-1")) > 255 or "\n" in args.user_id:
        ap.error("the user ID must be one line of 1 to 255 characters")

    passphrase = None
    if not args.public_only and args.secring:
        line = sys.stdin.buffer.readline()
        passphrase = line.rstrip(b"\r\n")
        if not passphrase:
            ap.error("no pass phrase on standard input")

    key = KeyPair(args.bits, args.user_id, args.created if args.created is not None else int(time.time()))
    if args.pubring:
        _prepend(args.pubring, key.public_ring_entry())
    if args.secring:
        _prepend(args.secring, key.secret_ring_entry(passphrase))
    if args.export:
        text = key.listing() + "\n" + armor(key.public_block())
        if args.crlf:
            text = text.replace("\n", "\r\n")
        with open(args.export, "w", encoding="latin-1", newline="") as f:
            f.write(text)
    print("%08X %s" % (key.key_id & 0xFFFFFFFF, args.user_id))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
