#!/usr/bin/env python3
"""Makes the maker's key pair once: a PGP 2.x version 3 RSA key (key packet, user ID, MD5
self-signature) that PGP 2.6 reads.

    tools/make-maker-key.py PUBLIC.asc SECRET-FILE

PUBLIC.asc gets a key listing followed by the armored public key block (CRLF line ends, as the
file is read on Windows). SECRET-FILE gets the secret numbers (n, e, d, p, q, u in hex) and must
be kept outside the repository; it is refused when it lies inside this tree.
"""
import base64
import hashlib
import os
import secrets
import sys
import time

BITS = 2048
E = 17
USER_ID = "Quellmark Corvane release key <keys@quellmark.example>"

SMALL_PRIMES = [p for p in range(3, 2000) if all(p % d for d in range(2, int(p ** 0.5) + 1))]


def is_probable_prime(n, rounds=40):
    if n < 2:
        return False
    for p in SMALL_PRIMES:
        if n % p == 0:
            return n == p
    d, s = n - 1, 0
    while d % 2 == 0:
        d, s = d // 2, s + 1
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


def random_prime(bits):
    while True:
        candidate = secrets.randbits(bits) | (3 << (bits - 2)) | 1
        if (candidate - 1) % E and is_probable_prime(candidate):
            return candidate


def mpi(value):
    bits = value.bit_length()
    return bits.to_bytes(2, "big") + value.to_bytes((bits + 7) // 8, "big")


def packet(tag, body):
    # Old-format packets as PGP 2.6 writes them: a 2-byte length for keys and signatures,
    # a 1-byte length for user IDs.
    if len(body) < 256 and tag == 13:
        return bytes([0x80 | (tag << 2)]) + bytes([len(body)]) + body
    return bytes([0x80 | (tag << 2) | 1]) + len(body).to_bytes(2, "big") + body


def crc24(data):
    crc = 0xB704CE
    for byte in data:
        crc ^= byte << 16
        for _ in range(8):
            crc <<= 1
            if crc & 0x1000000:
                crc ^= 0x1864CFB
    return crc & 0xFFFFFF


def armor(data):
    text = base64.b64encode(data).decode("ascii")
    lines = [text[i:i + 64] for i in range(0, len(text), 64)]
    crc = base64.b64encode(crc24(data).to_bytes(3, "big")).decode("ascii")
    return (["-----BEGIN PGP PUBLIC KEY BLOCK-----", "Version: 2.6.3i", ""] + lines +
            ["=" + crc, "-----END PGP PUBLIC KEY BLOCK-----"])


MD5_DIGEST_INFO = bytes.fromhex("3020300c06082a864886f70d020505000410")


def make_key(created):
    while True:
        p, q = random_prime(BITS // 2), random_prime(BITS // 2)
        if p == q:
            continue
        if p > q:
            p, q = q, p          # PGP keeps p < q, with u = p^-1 mod q
        n = p * q
        if n.bit_length() == BITS:
            break
    d = pow(E, -1, (p - 1) * (q - 1))
    u = pow(p, -1, q)

    key_body = bytes([3]) + created.to_bytes(4, "big") + (0).to_bytes(2, "big") + bytes([1]) + mpi(n) + mpi(E)
    key_packet = packet(6, key_body)
    uid = USER_ID.encode("ascii")
    key_id = (n & 0xFFFFFFFFFFFFFFFF).to_bytes(8, "big")

    sig_class = 0x10
    extra = bytes([sig_class]) + created.to_bytes(4, "big")
    digest = hashlib.md5(key_packet + uid + extra).digest()
    k = (BITS + 7) // 8
    block = MD5_DIGEST_INFO + digest
    padded = b"\x00\x01" + b"\xff" * (k - 3 - len(block)) + b"\x00" + block
    signature = pow(int.from_bytes(padded, "big"), d, n)
    sig_body = bytes([3, 5]) + extra + key_id + bytes([1, 1]) + digest[:2] + mpi(signature)

    public = key_packet + packet(13, uid) + packet(2, sig_body)
    return public, (n, E, d, p, q, u), key_id


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    public_path, secret_path = sys.argv[1], sys.argv[2]
    repo = os.path.realpath(os.path.join(os.path.dirname(__file__), ".."))
    secret_dir = os.path.realpath(os.path.dirname(os.path.abspath(secret_path)))
    if secret_dir == repo or secret_dir.startswith(repo + os.sep):
        sys.exit("the secret half must not be written inside the repository")

    created = int(time.time())
    public, numbers, key_id = make_key(created)
    date = time.strftime("%Y/%m/%d", time.gmtime(created))
    listing = ["Type Bits/KeyID    Date       User ID",
               "pub  %4d/%s %s %s" % (BITS, key_id[4:].hex().upper(), date, USER_ID), ""]
    with open(public_path, "w", newline="") as out:
        out.write("\r\n".join(listing + armor(public)) + "\r\n")
    fd = os.open(secret_path, os.O_WRONLY | os.O_CREAT | os.O_EXCL, 0o600)
    with os.fdopen(fd, "w") as out:
        for name, value in zip("n e d p q u".split(), numbers):
            out.write("%s %x\n" % (name, value))
    print("key 0x%s written to %s" % (key_id[4:].hex().upper(), public_path))


if __name__ == "__main__":
    main()
