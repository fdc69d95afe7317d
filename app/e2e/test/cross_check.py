#!/usr/bin/env python3
"""A second implementation of the sealed formats on Python's `cryptography` package.

The C++ tests run it to open what we seal and to seal what we must open: direct and group
sealed texts, key backups and sealed files. The integrity labels are read from our header so
both sides use the same bytes. Every command prints its result on standard output."""
import base64
import json
import os
import re
import sys

from cryptography.exceptions import InvalidSignature
from cryptography.hazmat.primitives import hashes
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.hazmat.primitives.asymmetric.utils import decode_dss_signature, encode_dss_signature
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
from cryptography.hazmat.primitives.kdf.hkdf import HKDF
from cryptography.hazmat.primitives.kdf.pbkdf2 import PBKDF2HMAC

HEADER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "integrity_labels.h")
LABELS = {
    name: value.encode("ascii").decode("unicode_escape").encode("ascii")
    for name, value in re.findall(r'constexpr std::string_view (\w+) = "((?:[^"\\]|\\.)*)";', open(HEADER).read())
}


def b64(data):
    return base64.urlsafe_b64encode(data).decode().rstrip("=")


def unb64(text):
    text = text.replace("+", "-").replace("/", "_").rstrip("=")
    return base64.urlsafe_b64decode(text + "=" * (-len(text) % 4))


def compact(value, sort=False):
    return json.dumps(value, separators=(",", ":"), ensure_ascii=False, sort_keys=sort).encode()


def private_key(pair_text):
    _, d = pair_text.split(".")
    return ec.derive_private_key(int.from_bytes(unb64(d), "big"), ec.SECP256R1())


def public_key(raw):
    return ec.EllipticCurvePublicKey.from_encoded_point(ec.SECP256R1(), raw)


def public_bytes(key):
    n = key.public_numbers()
    return b"\x04" + n.x.to_bytes(32, "big") + n.y.to_bytes(32, "big")


def agree(own, peer_raw, info, salt):
    secret = own.exchange(ec.ECDH(), public_key(peer_raw))
    return HKDF(algorithm=hashes.SHA256(), length=32, salt=salt, info=info).derive(secret)


def body_of(text, magic):
    assert text.startswith(magic)
    return json.loads(unb64(text[len(magic):]))


def verify_sender(body, sender_public_raw):
    signed = {k: v for k, v in body.items() if k != "sg"}
    raw = unb64(body["sg"])
    signature = encode_dss_signature(int.from_bytes(raw[:32], "big"), int.from_bytes(raw[32:], "big"))
    try:
        public_key(sender_public_raw).verify(signature, LABELS["sender"] + compact(signed, True),
                                             ec.ECDSA(hashes.SHA256()))
        return True
    except InvalidSignature:
        return False


def signed_text(body, user_id, device_id, pair_text):
    body["u"] = user_id
    body["f"] = device_id
    der = private_key(pair_text).sign(LABELS["sender"] + compact(body, True), ec.ECDSA(hashes.SHA256()))
    r, s = decode_dss_signature(der)
    body["sg"] = b64(r.to_bytes(32, "big") + s.to_bytes(32, "big"))
    return "BWE2E1 " + b64(compact(body))


def open_direct(text, device_id, pair_text, sender_public):
    body = body_of(text, "BWE2E1 ")
    info = LABELS["keyWrap"] + device_id.encode()
    ephemeral = unb64(body["e"])
    wrapped = unb64(body["k"][device_id])
    wrap_key = agree(private_key(pair_text), ephemeral, info, ephemeral)
    message_key = AESGCM(wrap_key).decrypt(wrapped[:12], wrapped[12:], info)
    plain = AESGCM(message_key).decrypt(unb64(body["n"]), unb64(body["c"]), LABELS["message"])
    verified = verify_sender(body, unb64(sender_public))
    return plain.decode() + "\n" + ("verified" if verified else "not verified")


def seal_direct(plain, device_id, device_public, user_id, sender_device, sender_pair):
    ephemeral = ec.generate_private_key(ec.SECP256R1())
    ephemeral_raw = public_bytes(ephemeral.public_key())
    message_key, nonce = os.urandom(32), os.urandom(12)
    info = LABELS["keyWrap"] + device_id.encode()
    wrap_key = agree(ephemeral, unb64(device_public), info, ephemeral_raw)
    wrap_nonce = os.urandom(12)
    body = {"v": 1, "e": b64(ephemeral_raw), "n": b64(nonce),
            "c": b64(AESGCM(message_key).encrypt(nonce, plain.encode(), LABELS["message"])),
            "k": {device_id: b64(wrap_nonce + AESGCM(wrap_key).encrypt(wrap_nonce, message_key, info))}}
    return signed_text(body, int(user_id), sender_device, sender_pair)


def open_group(text, key, sender_public):
    body = body_of(text, "BWE2E1 ")
    plain = AESGCM(unb64(key)).decrypt(unb64(body["n"]), unb64(body["c"]), LABELS["group"])
    verified = verify_sender(body, unb64(sender_public))
    return plain.decode() + "\n" + ("verified" if verified else "not verified")


def seal_group(plain, group_id, key, key_id, user_id, sender_device, sender_pair):
    nonce = os.urandom(12)
    body = {"v": 2, "g": int(group_id), "s": sender_device, "i": key_id, "n": b64(nonce),
            "c": b64(AESGCM(unb64(key)).encrypt(nonce, plain.encode(), LABELS["group"]))}
    return signed_text(body, int(user_id), sender_device, sender_pair)


def backup_key(password, salt, rounds):
    return PBKDF2HMAC(algorithm=hashes.SHA256(), length=32, salt=salt, iterations=rounds).derive(password.encode())


def open_backup(text, password):
    body = body_of(text, "BWBAK1 ")
    key = backup_key(password, unb64(body["s"]), body["r"])
    return AESGCM(key).decrypt(unb64(body["n"]), unb64(body["c"]), LABELS["backup"]).decode()


def make_backup(bundle, password, rounds):
    salt, nonce = os.urandom(16), os.urandom(12)
    sealed = AESGCM(backup_key(password, salt, int(rounds))).encrypt(nonce, bundle.encode(), LABELS["backup"])
    return "BWBAK1 " + b64(compact({"v": 1, "r": int(rounds), "s": b64(salt), "n": b64(nonce), "c": b64(sealed)}))


def open_file(path, key):
    data = open(path, "rb").read()
    assert data[:8] == b"BWFILE1\n"
    return AESGCM(unb64(key)).decrypt(data[8:20], data[20:], LABELS["file"]).decode()


def seal_file(plain, path, key):
    nonce = os.urandom(12)
    with open(path, "wb") as out:
        out.write(b"BWFILE1\n" + nonce + AESGCM(unb64(key)).encrypt(nonce, plain.encode(), LABELS["file"]))
    return "sealed"


COMMANDS = {f.__name__.replace("_", "-"): f for f in
            (open_direct, seal_direct, open_group, seal_group, open_backup, make_backup, open_file, seal_file)}

if __name__ == "__main__":
    sys.stdout.write(COMMANDS[sys.argv[1]](*sys.argv[2:]))
