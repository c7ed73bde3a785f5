#!/usr/bin/env python3
"""An independent reference for Quorva's draw records (see 抽取记录说明.md).

It uses nothing of Quorva: ChaCha20 is written out from RFC 8439, SHA-256 and
BLAKE2b come from Python's hashlib.  An auditor may adapt it to replay draws
or check record hashes taken from a database.

    python3 verify_vectors.py                 checks draw-vectors.txt beside it
    python3 verify_vectors.py FILE            checks FILE
    python3 verify_vectors.py --generate      prints the vectors file anew

Checking recomputes every output of every vector line from its inputs and
names each line that does not agree; the exit code is 1 when one does not.
"""

import hashlib
import os
import struct
import sys

MASK32 = 0xFFFFFFFF
TWO64 = 1 << 64

# ---- ChaCha20 (RFC 8439), as libsodium's randombytes_buf_deterministic uses it

NONCE = b"LibsodiumDRG"  # 12 bytes; the block counter starts at 0


def _rotl(v, c):
    return ((v << c) & MASK32) | (v >> (32 - c))


def _quarter(s, a, b, c, d):
    s[a] = (s[a] + s[b]) & MASK32
    s[d] = _rotl(s[d] ^ s[a], 16)
    s[c] = (s[c] + s[d]) & MASK32
    s[b] = _rotl(s[b] ^ s[c], 12)
    s[a] = (s[a] + s[b]) & MASK32
    s[d] = _rotl(s[d] ^ s[a], 8)
    s[c] = (s[c] + s[d]) & MASK32
    s[b] = _rotl(s[b] ^ s[c], 7)


def chacha20_block(key, counter, nonce):
    state = [0x61707865, 0x3320646E, 0x79622D32, 0x6B206574]
    state += list(struct.unpack("<8L", key))
    state += [counter & MASK32]
    state += list(struct.unpack("<3L", nonce))
    w = list(state)
    for _ in range(10):
        _quarter(w, 0, 4, 8, 12)
        _quarter(w, 1, 5, 9, 13)
        _quarter(w, 2, 6, 10, 14)
        _quarter(w, 3, 7, 11, 15)
        _quarter(w, 0, 5, 10, 15)
        _quarter(w, 1, 6, 11, 12)
        _quarter(w, 2, 7, 8, 13)
        _quarter(w, 3, 4, 9, 14)
    return struct.pack("<16L", *[(w[i] + state[i]) & MASK32 for i in range(16)])


def _self_test():
    """The block function's test vector of RFC 8439, section 2.3.2."""
    block = chacha20_block(bytes(range(32)), 1, bytes.fromhex("000000090000004a00000000"))
    assert block[:16].hex() == "10f1e7e4d13b5915500fdd1fa32071c4", "ChaCha20 does not follow RFC 8439"


def keystream(key, start, length):
    """`length` bytes of the keystream from byte `start` on."""
    first, last = start // 64, (start + length + 63) // 64
    ks = b"".join(chacha20_block(key, c, NONCE) for c in range(first, last))
    return ks[start - first * 64:start - first * 64 + length]


class Stream:
    """The draw stream: the ChaCha20 keystream of the 32-byte key, read 8
    bytes at a time as little-endian unsigned 64-bit numbers."""

    def __init__(self, key):
        assert len(key) == 32
        self.key = key
        self.buf = b""
        self.used = 0
        self.counter = 0

    def next64(self):
        while self.used + 8 > len(self.buf):
            self.buf += chacha20_block(self.key, self.counter, NONCE)
            self.counter += 1
        v = int.from_bytes(self.buf[self.used:self.used + 8], "little")
        self.used += 8
        return v

    def below(self, n):
        if n <= 1:
            return 0  # no number is read
        rest = TWO64 % n
        while True:
            v = self.next64()
            if rest == 0 or v < TWO64 - rest:
                return v % n


def draw_positions(n, m, stream):
    if n <= 0 or m <= 0:
        return []
    m = min(m, n)
    order = list(range(n))
    for i in range(m):
        j = i + stream.below(n - i)
        order[i], order[j] = order[j], order[i]
    return order[:m]


def draw_result(key, pool, wanted, alternates):
    if wanted >= len(pool):
        return list(pool)
    return [pool[p] for p in draw_positions(len(pool), wanted + alternates, Stream(key))]


def roll_indices(key, n, ticks):
    s = Stream(key)
    return [s.below(n) for _ in range(ticks)]


def seed_hash(seed):
    return hashlib.sha256(seed).hexdigest()


def stream_key(own_seed, pool_hash_hex, witness_utf8):
    return hashlib.blake2b(own_seed + bytes.fromhex(pool_hash_hex) + witness_utf8, digest_size=32).digest()


def pool_text(ids):
    return ",".join(ids)


def pool_hash(ids):
    return hashlib.sha256(pool_text(ids).encode("utf-8")).hexdigest()


# ---- texts: UTF-16 code units, as the program holds them


def units_of(text):
    raw = text.encode("utf-16-le", "surrogatepass")
    return list(struct.unpack("<%dH" % (len(raw) // 2), raw))


def text_of(units):
    return struct.pack("<%dH" % len(units), *units).decode("utf-16-le", "surrogatepass")


def _high(u):
    return 0xD800 <= u <= 0xDBFF


def _low(u):
    return 0xDC00 <= u <= 0xDFFF


def storable_units(u):
    """Drops the code units no stored text holds: below U+0020 but tab, line
    feed and carriage return; U+FFFE, U+FFFF; a surrogate without its pair."""
    out = []
    for i, c in enumerate(u):
        if c < 0x20:
            drop = c not in (0x09, 0x0A, 0x0D)
        elif c in (0xFFFE, 0xFFFF):
            drop = True
        elif _high(c):
            drop = i + 1 >= len(u) or not _low(u[i + 1])
        elif _low(c):
            drop = i == 0 or not _high(u[i - 1])
        else:
            drop = False
        if not drop:
            out.append(c)
    return out


def storable_text(text):
    return text_of(storable_units(units_of(text)))


FIELDS = ["Id", "pro_Id", "Draft", "Time", "Operator", "Kind", "Conditions", "Avoidance", "Wanted", "Alternates",
          "Pool", "Pool_hash", "Seed", "Result", "Ticks", "Stopped", "Chosen", "Outcome", "Earlier", "Note",
          "Prev_hash", "Hash", "Format", "Own_seed", "Seed_hash", "Witness", "Witness_name"]
NUMBERS = {"Wanted", "Alternates", "Ticks"}
LISTS = {"Pool", "Result", "Chosen", "Earlier"}


def stored_values(fields):
    """The 27 values the program stores for a record written with `fields`
    (texts cleaned, numbers in decimal, Id lists trimmed), Hash empty."""
    out = []
    for name in FIELDS:
        v = fields.get(name, "")
        if name in NUMBERS:
            v = str(int(v)) if v.strip() else "0"
        elif name in LISTS:
            v = v.strip()
        if name not in NUMBERS and name != "Kind":
            v = storable_text(v)
        out.append(v)
    return out


def hashed_bytes(values):
    """The bytes a record's hash is taken of: for the first format (empty
    Format) the 21 values before Hash, else every value but Hash; each as
    <decimal byte length>:<UTF-8 bytes>\\n."""
    chosen = values[:21] if values[22] == "" else values[:21] + values[22:]
    out = b""
    for v in chosen:
        u = v.encode("utf-8")
        out += str(len(u)).encode("ascii") + b":" + u + b"\n"
    return out


def record_hash(values):
    return hashlib.sha256(hashed_bytes(values)).hexdigest()


# ---- the vectors file

ESCAPES = {"s": " ", "\\": "\\", "t": "\t", "n": "\n", "r": "\r"}


def unescape(value):
    units = []
    i = 0
    while i < len(value):
        ch = value[i]
        if ch != "\\":
            units += units_of(ch)
            i += 1
            continue
        if i + 1 >= len(value):
            raise ValueError("a backslash ends the value")
        e = value[i + 1]
        if e == "u":
            units.append(int(value[i + 2:i + 6], 16))
            i += 6
        elif e in ESCAPES:
            units += units_of(ESCAPES[e])
            i += 2
        else:
            raise ValueError("unknown escape \\" + e)
    return text_of(units)


def escape(text):
    out = ""
    for u in units_of(text):
        c = chr(u)
        if c == " ":
            out += "\\s"
        elif c == "\\":
            out += "\\\\"
        elif c == "\t":
            out += "\\t"
        elif c == "\n":
            out += "\\n"
        elif c == "\r":
            out += "\\r"
        elif u < 0x20 or 0xD800 <= u <= 0xDFFF or u in (0xFFFE, 0xFFFF) or u == 0x7F:
            out += "\\u%04x" % u
        else:
            out += c
    return out


def parse_line(line):
    words = line.split(" ")
    kind = words[0]
    fields = {}
    for w in words[1:]:
        if w == "":
            continue
        if "=" not in w:
            raise ValueError("“%s” is no key=value" % w)
        k, v = w.split("=", 1)
        if k in fields:
            raise ValueError("%s given twice" % k)
        fields[k] = unescape(v)
    return kind, fields


def ids(text):
    return text.split(",") if text.strip() else []


def decs(text):
    return [int(x) for x in text.split(",")] if text.strip() else []


def hexbytes(text):
    return bytes.fromhex(text)


def compute(kind, f):
    """The outputs of a vector line recomputed from its inputs."""
    if kind == "stream":
        s = Stream(hexbytes(f["seed"]))
        skip = int(f.get("skip", "0"))
        for _ in range(skip):
            s.next64()
        count = len(decs(f["next64"]))
        out = {"next64": ",".join(str(s.next64()) for _ in range(count))}
        if "bytes" in f:
            out["bytes"] = keystream(hexbytes(f["seed"]), skip * 8, len(hexbytes(f["bytes"]))).hex()
        return out
    if kind == "below":
        s = Stream(hexbytes(f["seed"]))
        n = int(f["n"])
        values = [s.below(n) for _ in range(len(decs(f["values"])))]
        return {"values": ",".join(map(str, values)), "words": str(s.used // 8)}
    if kind == "draw":
        key = hexbytes(f["seed"])
        pool = ids(f["pool"])
        wanted, alternates = int(f["wanted"]), int(f["alternates"])
        out = {"result": ",".join(draw_result(key, pool, wanted, alternates))}
        if "positions" in f:
            out["positions"] = ",".join(map(str, draw_positions(len(pool), wanted + alternates, Stream(key))))
        return out
    if kind == "roll":
        pool = ids(f["pool"])
        idx = roll_indices(hexbytes(f["seed"]), len(pool), int(f["ticks"]))
        return {"indices": ",".join(map(str, idx)), "stopped": pool[idx[-1]]}
    if kind == "seedhash":
        return {"hash": seed_hash(hexbytes(f["seed"]))}
    if kind == "key":
        return {"key": stream_key(hexbytes(f["own"]), f["poolhash"], f["witness"].encode("utf-8")).hex()}
    if kind == "poolhash":
        return {"hash": pool_hash(ids(f["pool"]))}
    if kind == "record":
        values = stored_values({k: v for k, v in f.items() if k in FIELDS})
        return {"bytes": hashed_bytes(values).hex(), "hash": record_hash(values)}
    raise ValueError("unknown kind of vector “%s”" % kind)


def check(path):
    bad = 0
    count = 0
    with open(path, encoding="utf-8") as fh:
        for number, line in enumerate(fh, 1):
            line = line.rstrip("\n")
            if not line.strip() or line.startswith("#"):
                continue
            count += 1
            try:
                kind, fields = parse_line(line)
                for k, v in compute(kind, fields).items():
                    if fields.get(k) != v:
                        bad += 1
                        print("line %d (%s): %s is %s, recomputed %s" % (number, kind, k, fields.get(k), v))
            except (ValueError, KeyError, IndexError) as e:
                bad += 1
                print("line %d: cannot be read: %s" % (number, e))
    print("%d vectors checked, %d do not agree" % (count, bad))
    return bad == 0


# ---- generating the file


def sha(text):
    return hashlib.sha256(text.encode("utf-8")).digest()


def line(kind, pairs):
    return kind + " " + " ".join("%s=%s" % (k, escape(v)) for k, v in pairs)


def generate():
    out = []
    zero = bytes(32)
    counting = bytes(range(32))
    s1 = sha("quorva draw vectors 1")
    s2 = sha("quorva draw vectors 2")

    out.append("# Stream words: the first bytes of the keystream, and the first next64() values.")
    for seed in (zero, counting, s1):
        ks = keystream(seed, 0, 32)
        s = Stream(seed)
        out.append(line("stream", [("seed", seed.hex()), ("bytes", ks.hex()),
                                   ("next64", ",".join(str(s.next64()) for _ in range(4)))]))
    s = Stream(s1)
    for _ in range(510):
        s.next64()
    ks = keystream(s1, 4080, 32)
    out.append("# Words 510 to 513 (bytes 4080 to 4111): past the first 4096 bytes the stream goes on unbroken.")
    out.append(line("stream", [("seed", s1.hex()), ("skip", "510"), ("bytes", ks.hex()),
                               ("next64", ",".join(str(s.next64()) for _ in range(4)))]))

    out.append("# below(n): the values drawn one after the other, and how many words they read.")
    for n, count in ((20, 10), (7, 10), (2, 8), (1, 3), (1 << 32, 4), ((1 << 63) - 1, 4)):
        s = Stream(s1)
        vals = [s.below(n) for _ in range(count)]
        out.append(line("below", [("seed", s1.hex()), ("n", str(n)), ("values", ",".join(map(str, vals))),
                                  ("words", str(s.used // 8))]))
    # n = ceil(2^64 / 3): 2^64 mod n = n - 2, so about a third of the words
    # are thrown away. A seed whose very first word is thrown away.
    big = TWO64 // 3 + 1
    i = 0
    while True:
        seed = sha("quorva rejection %d" % i)
        first = Stream(seed).next64()
        if first >= TWO64 - (TWO64 % big):
            break
        i += 1
    s = Stream(seed)
    vals = [s.below(big) for _ in range(6)]
    out.append("# n = 6148914691236517206: 2^64 mod n = n - 2; every word from 2^64 - (n - 2) on is thrown away.")
    out.append("# The first word of this seed is %d, so it is thrown away and the second is used." % first)
    out.append(line("below", [("seed", seed.hex()), ("n", str(big)), ("values", ",".join(map(str, vals))),
                              ("words", str(s.used // 8))]))

    # stream keys, used for the draws below
    register20 = ["%06d" % k for k in range(1, 21)]
    ph20 = pool_hash(register20)
    own1, own2, own3 = sha("quorva own seed 1"), sha("quorva own seed 2"), sha("quorva own seed 3")
    out.append("# The commitment: SHA-256 of the program's own seed.")
    for own in (own1, own2, own3):
        out.append(line("seedhash", [("seed", own.hex()), ("hash", seed_hash(own))]))

    out.append("# Pool hashes: SHA-256 of the comma-joined Ids.")
    pools = [[], ["000001"], register20, ["000102", "000007", "000350", "001024", "000015"]]
    for p in pools:
        out.append(line("poolhash", [("pool", ",".join(p)), ("hash", pool_hash(p))]))

    out.append("# Stream keys: BLAKE2b-256 of own seed (32 bytes), pool hash (32 bytes) and the witness's UTF-8.")
    keys = []
    for own, witness in ((own1, ""), (own2, "3021.45"), (own3, "上证综指收盘3021.45")):
        key = stream_key(own, ph20, witness.encode("utf-8"))
        keys.append(key)
        out.append(line("key", [("own", own.hex()), ("poolhash", ph20), ("witness", witness), ("key", key.hex())]))

    out.append("# Random draws: seats then alternates from one stream; positions are 0-based pool positions.")
    odd = pools[3]
    cases = [(keys[0], register20, 5, 3), (keys[1], register20, 5, 0), (keys[2], register20, 3, 2),
             (s2, odd, 3, 4), (s2, odd, 5, 2), (s2, odd, 7, 0), (s1, register20, 1, 19)]
    for key, pool, wanted, alternates in cases:
        pairs = [("seed", key.hex()), ("pool", ",".join(pool)), ("wanted", str(wanted)),
                 ("alternates", str(alternates))]
        if wanted < len(pool):
            pairs.append(("positions", ",".join(map(str, draw_positions(len(pool), wanted + alternates,
                                                                        Stream(key))))))
        pairs.append(("result", ",".join(draw_result(key, pool, wanted, alternates))))
        out.append(line("draw", pairs))

    out.append("# Rolls: each tick is below(n) of one stream; the roll stops on the last tick's expert.")
    for key, pool, ticks in ((keys[0], register20, 1), (keys[0], register20, 7), (keys[1], register20, 25),
                             (s2, ["000009"], 3)):
        idx = roll_indices(key, len(pool), ticks)
        out.append(line("roll", [("seed", key.hex()), ("pool", ",".join(pool)), ("ticks", str(ticks)),
                                 ("indices", ",".join(map(str, idx))), ("stopped", pool[idx[-1]])]))

    out.append("# Records: fields as the program was given them (texts before cleaning), the bytes hashed, the hash.")
    conditions = "专家类别：工程类；行业：交通；\t职称：高级；地区：全部"
    first = {"Id": "000001", "pro_Id": "", "Draft": "d-7f3a", "Time": "2025-11-03 09:30:12", "Operator": "pm",
             "Kind": "随机抽取", "Conditions": conditions, "Avoidance": "本单位：2 人", "Wanted": "5",
             "Alternates": "3", "Pool": ",".join(register20), "Pool_hash": ph20,
             "Seed": keys[0].hex(), "Result": ",".join(draw_result(keys[0], register20, 5, 3)), "Ticks": "0",
             "Stopped": "", "Chosen": "", "Outcome": "已确认", "Earlier": "", "Note": "",
             "Prev_hash": "0" * 64, "Format": ""}
    out.append("# A record of the first format (empty Format): the 21 values before Hash.")
    out.append(record_line(first))
    commit = {"Id": "000002", "pro_Id": "0003", "Draft": "", "Time": "2026-03-02 14:05:00", "Operator": "张 经理",
              "Kind": "抽取承诺", "Conditions": conditions, "Avoidance": "", "Wanted": "5", "Alternates": "3",
              "Pool_hash": ph20, "Note": "随机抽取", "Prev_hash": record_hash(stored_values(first)), "Format": "2",
              "Seed_hash": seed_hash(own3)}
    out.append("# A commitment of the current format: the 26 values but Hash.")
    out.append(record_line(commit))
    shown = dict(commit)
    shown.update({"Id": "000003", "Kind": "随机抽取", "Note": "", "Pool": ",".join(register20),
                  "Seed": keys[2].hex(), "Result": ",".join(draw_result(keys[2], register20, 5, 3)),
                  "Outcome": "已显示", "Earlier": "000002", "Prev_hash": record_hash(stored_values(commit)),
                  "Own_seed": own3.hex(), "Witness": "上证综指收盘3021.45",
                  "Witness_name": "李\u0007监督\ud800\uffff\r\n（纪委）"})
    out.append("# The draw shown; its Witness_name holds U+0007, a lone U+D800 and U+FFFF, which are not stored.")
    out.append(record_line(shown))
    return out


def record_line(fields):
    values = stored_values(fields)
    pairs = [(name, fields.get(name, "0" if name in NUMBERS else "")) for name in FIELDS if name != "Hash"]
    pairs += [("bytes", hashed_bytes(values).hex()), ("hash", record_hash(values))]
    return line("record", pairs)


HEADER_END = "# ---- vectors"


def header(path):
    """The explanation at the top of the vectors file, up to HEADER_END."""
    kept = []
    if os.path.exists(path):
        with open(path, encoding="utf-8") as fh:
            for l in fh:
                kept.append(l)
                if l.startswith(HEADER_END):
                    return "".join(kept)
    return HEADER_END + "\n"


def main(argv):
    _self_test()
    here = os.path.dirname(os.path.abspath(__file__))
    if len(argv) > 1 and argv[1] == "--generate":
        sys.stdout.write(header(os.path.join(here, "draw-vectors.txt")))
        for l in generate():
            print(l)
        return 0
    path = argv[1] if len(argv) > 1 else os.path.join(here, "draw-vectors.txt")
    return 0 if check(path) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
