"""Deterministic pseudo-random plot files for the differential test.

Each file is made from a seeded random.Random, so a case is named by its seed and
index alone. Most files are streams of commands of every kind, written with the odd
spellings that damaged or unusual plot files hold; the rest are plain random bytes.
"""

import random

DIGITS = "0123456789"
IGNORED = ["CA", "SC", "SR", "VS", "IN", "IP", "DI", "SI"]


def digits(rng, low, high):
    return "".join(rng.choice(DIGITS) for _ in range(rng.randint(low, high)))


def number(rng):
    """The text of one numeric parameter, valid or not."""
    kind = rng.random()
    if kind < 0.35:
        text = str(rng.randint(0, 16000))
    elif kind < 0.50:
        text = str(rng.randint(-3000, 3000))
    elif kind < 0.62:
        text = "%s%s.%s" % (rng.choice(["", "-", "+"]), digits(rng, 0, 5), digits(rng, 0, 5))
    elif kind < 0.68:
        text = rng.choice(["", ".", "+.", "-.", "-0", "-0.00", "+", "-", "0.5", "-0.5",
                           "0.99999", "2.5", "-2.5", "0.03125", "617.25", "10.03125"])
    elif kind < 0.74:
        text = rng.choice(["", "-", "+"]) + digits(rng, 15, 30)
    elif kind < 0.78:
        text = digits(rng, 1, 12) + "." + digits(rng, 5, 20)
    elif kind < 0.84:
        # Invalid: a sign inside, a second point, two signs.
        text = rng.choice(["1-2", "5-", "1+", "--1", "+-1", "1.2.3", "..", "10-20",
                           digits(rng, 1, 4) + "-" + digits(rng, 1, 4)])
    elif kind < 0.90:
        text = str(rng.randint(1000000, 2000000000) * rng.choice([1, -1]))
    elif kind < 0.92:
        text = "0." + "0" * rng.randint(3, 12) + digits(rng, 1, 4)
    elif kind < 0.94:
        # Exact binary fractions that lie halfway at the 4th decimal or, past eleven
        # significant digits, at the last digit kept.
        text = "%s%d.%s" % (rng.choice(["", "-"]), rng.randint(0, 10 ** rng.randint(1, 12)),
                            rng.choice(["03125", "09375", "15625", "96875", "5", "25", "75",
                                        "125", "375", "0625"]))
    else:
        # A 20th character that spoils the text, or one that is dropped.
        text = digits(rng, 18, 20) + rng.choice(["-5", "5", ".5", "-"])
    if text and rng.random() < 0.12:
        # Spaces inside and around the run are passed over.
        at = rng.randint(0, len(text))
        text = text[:at] + " " * rng.randint(1, 3) + text[at:]
    if rng.random() < 0.04:
        text = " " * rng.randint(20, 35) + text
    return text


def separator(rng):
    return rng.choice([",", ",", ",", ",", " ,", ", ", ";", "\r", "\n", "\t", "E", "x",
                       "\x1a", ""])


def terminator(rng):
    return rng.choice([";", ";", ";", ";", ";", "\r", "\r\n", ";\r\n", ";\n", "", ";;",
                       "\x1a", "\x1a\x1a"])


def between(rng):
    if rng.random() < 0.75:
        return ""
    return rng.choice([" ", "  ", "\r\n", "\r", "\n", "\t", ";", "\x1a", "\x00",
                       "\x1a\x1a", " \r\n"])


def parameters(rng, count):
    out = ""
    for i in range(count):
        if i:
            out += separator(rng)
        out += number(rng)
    return out


def pen_number(rng):
    return rng.choice(["0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11",
                       "-1", "2.5", "-2.5", "0.4", "0.5", "-0.5", "9.5", "", "65537",
                       "32768", "-32769", "65535", "1e5", "1,2", "3.49999", "1 0",
                       str(rng.randint(-10**12, 10**12)), digits(rng, 15, 22),
                       "2147483647.5", "-2147483648.5", "4294967297"])


def sweep(rng):
    return rng.choice(["90", "-90", "180", "-180", "360", "-360", "540", "-720", "45",
                       "0", "30.5", "-0.001", "1e3", "720", "3600", "1000000",
                       str(rng.uniform(-1000, 1000))[:rng.randint(3, 12)], number(rng)])


def offset(rng):
    return rng.choice([str(rng.randint(-500, 500)), "0", "0.5", "-0.5", "0.99", "-0.99",
                       "", "10", "-10", number(rng)])


def label(rng):
    pieces = []
    for _ in range(rng.randint(0, 6)):
        kind = rng.random()
        if kind < 0.5:
            pieces.append("".join(chr(rng.randint(32, 126)) for _ in range(rng.randint(0, 12))))
        elif kind < 0.6:
            pieces.append("\x0e" + "".join(chr(rng.randint(32, 126))
                                           for _ in range(rng.randint(0, 5))) + "\x0f")
        elif kind < 0.7:
            pieces.append(rng.choice(["\r", "\n", "\r\n", "\x0e", "\x0f", "\x1a", "\x1a\x1a",
                                      "\x00", "\t", ";"]))
        elif kind < 0.8:
            pieces.append("".join(chr(rng.randint(128, 255)) for _ in range(rng.randint(1, 4))))
        elif kind < 0.82:
            pieces.append("W" * rng.randint(2700, 2800))
        else:
            pieces.append(rng.choice(["PA10,10;", "PD;", "LB", "AR0,10,90;"]))
    end = rng.choice(["\x03", "\x03", "\x03", "\x03", "\x03;", "\x03\r\n", ""])
    return "".join(pieces) + end


def command(rng):
    kind = rng.random()
    if kind < 0.22:
        name = rng.choice(["PA", "PR"])
        count = rng.choice([0, 1, 2, 2, 2, 3, 4, 4, 6, 8, 11])
        return name + parameters(rng, count) + terminator(rng)
    if kind < 0.36:
        name = rng.choice(["PU", "PD"])
        params = parameters(rng, rng.choice([0, 0, 0, 2, 2, 1, 4]))
        return name + params + terminator(rng)
    if kind < 0.44:
        return "SP" + pen_number(rng) + terminator(rng)
    if kind < 0.58:
        params = offset(rng) + separator(rng) + offset(rng) + separator(rng) + sweep(rng)
        if rng.random() < 0.15:
            params += "," + number(rng)
        return "AR" + params + terminator(rng)
    if kind < 0.70:
        return "LB" + label(rng)
    if kind < 0.80:
        return rng.choice(IGNORED) + parameters(rng, rng.randint(0, 4)) + terminator(rng)
    if kind < 0.86:
        name = rng.choice(["XY", "pa", "pd", "P A", "AA", "lb", "Sp", "ZZ", "P", "A",
                           "\x1a\x1a", "\x1a", "2;", "\x80\xff", "\x00P"])
        return name + parameters(rng, rng.randint(0, 2)) + terminator(rng)
    if kind < 0.90:
        return "".join(chr(rng.randint(0, 255)) for _ in range(rng.randint(1, 6)))
    if kind < 0.95:
        # A drawn polyline, the common case of real plot files.
        points = ",".join("%d,%d" % (rng.randint(0, 16000), rng.randint(0, 16000))
                          for _ in range(rng.randint(1, 5)))
        return "PU;PA%s;PD;PA%s;" % (number(rng) + "," + number(rng), points)
    return "PD;PR" + parameters(rng, 2 * rng.randint(1, 4)) + ";"


def command_file(rng):
    out = []
    if rng.random() < 0.4:
        out.append("IN;" + between(rng))
    if rng.random() < 0.4:
        out.append("SP%d;" % rng.randint(0, 9))
    if rng.random() < 0.5:
        out.append("PD;")
    for _ in range(rng.choice([1, 3, 8, 15, 25, 40, 60])):
        out.append(command(rng))
        out.append(between(rng))
    text = "".join(out)
    data = text.encode("latin-1")
    tail = rng.random()
    if tail < 0.15 and data:
        data = data[:rng.randint(0, len(data))]
    elif tail < 0.25:
        data += rng.choice([b"\r\n", b" ", b"\r", b"\x1a", b"\x1a\x1a\x1a", b" \r\n \r",
                            b"\n", b"\t"])
    return data


def random_bytes(rng):
    alphabet = rng.choice([
        bytes(range(256)),
        b"PAPRPUPDSPARLB0123456789,;.+- \r\n\x03\x0e\x0f\x1a",
        b"PAR0123456789,;-.",
        b"LB\x03\x0e\x0fabc \r\n",
    ])
    return bytes(rng.choice(alphabet) for _ in range(rng.randint(0, 400)))


def plot_file(seed, index):
    """The bytes of case `index` of the series named by `seed`."""
    rng = random.Random("%d/%d" % (seed, index))
    if rng.random() < 0.15:
        return random_bytes(rng)
    return command_file(rng)


def large_counts_file():
    """More than 32767 commands, lines and labels, so no count may wrap."""
    pairs = ",".join(["1,2,3,4"] * 16400)
    return b"SP3;PD;PA" + pairs.encode("ascii") + b";" + b"LB\x03" * 32800 + b"PU;" * 100


# Hand-made plot files for the behaviours that random files reach only by luck.
EDGE_FILES = [
    ("empty", b""),
    ("trailing line break", b"PU;PA10,10;\r\n"),
    ("trailing blanks and line breaks", b"PD;PA10,10; \r\n \r"),
    ("trailing end bytes", b"PD;PA1,1;\x1a"),
    ("padded with end bytes", b"PD;PA1,1;\x1a\x1a\x1a\x1aPA5,5;"),
    ("end bytes in the middle", b"PD;PA1,1;\x1a\x1aPA500,500;"),
    ("line break between commands", b"PD;PA1,1;\r\nPU;\r\n\r\nPA2,2;\nPD;PA3,3;"),
    ("empty command", b"PU;;PD;PA1,1;"),
    ("tab ahead of a command", b"PD;\tPA1,1;PA2,2;"),
    ("blank inside a mnemonic", b"PD;P A1,1;PA2,2;"),
    ("lower case", b"pa1,1;PD;pd;PA3,3;"),
    ("pen number stops at its comma", b"SP1,2;PD;PA5,5;"),
    ("pairs take the next command", b"PD;PA5,5;PA;PU;PA10;PU;PR;PU;PA10;\r\nPR1,1;"),
    ("data end inside a pair", b"PD;PA5,5;PA7"),
    ("data end after a comma", b"PD;PA5,5;PR7,"),
    ("data end after the mnemonic", b"PD;PA5,5;PA"),
    ("data end in a spaced number", b"PD;PA5,5;PA1 "),
    ("scaled numbers past 32 bits",
     b"PA3000000000,-5000000000;PA1073741824,-1073741825;PR12345678901234567890,1;"
     b"AR3000000000,0,90;"),
    ("long digit runs",
     b"PD;PA1234567890123456789012345,0.1234567890123456789;"
     b"PA12345678901234567890-5,1234567890123456789-5;PA" + b" " * 30 + b"7,.0000000000000000001;"),
    ("number spellings", b"PD;PA+5,005;PA-12.5,5.;PA.5,-.5;PA.,+.;PA-.,-0;PA-0.00,1E5;"
                         b"PA--1,+-1;PA1-2,5-;PA1+,1.2.3;PA..,10-20;PA1 2,3\r4;"),
    ("pen numbers", b"PD;SP2.5;PA1,1;SP-2.5;PA2,2;SP0.4;PA3,3;SP;PA4,4;SP65537;PA5,5;"
                    b"SP-65535;PA6,6;SP32768;PA7,7;SP2147483648;PA8,8;SP1099511627779;PA9,9;"
                    b"SP-1099511627771;PA1,2;SP12345678901234567890;PA1,3;SP9.5;PA1,4;"
                    b"SP0.5;PA1,5;SP-0.5;PA1,6;SP3.4999999999;PA1,7;SP10;PA1,8;"),
    ("ties in the number text", b"PD;PA617.25,10.03125;PA1000.03125,-0.03125;"
                                b"PA123456789.125,-99999.99996;PA0.00005,0.99995;"
                                b"PA1e15,12345678.12345;PA99999999999.5,0.000049999;PA1000000000000000,-0.00001;"),
    ("arcs", b"PD;AR0,10,90;AR100,0,90;AR1000,0,90;AR-10,10,-90;AR10,0,360;AR-10,0,90;"
             b"AR0,0,45;AR0,-5,-30;AR0.5,0.5,720;AR-0.5,3,-540;AR10,0,90,5;PA1,1;"
             b"AR3,4,1000000;AR-7,-2,-0.001;AR10,-10,0;AR12345678901234567890,1,1;"),
    ("arcs pen up", b"AR0,10,90;PR1,1;PD;AR10,0,360;PU;AR-10,-10,180;PD;PR1,1;"),
    ("labels", b"PA10,20;LBABC\x03PD;PR1,1;LB\x03LBAB\x0exy\x0fC\x03LBline\r\nbreak\x03"
               b"LB\x0e\r\n\x0f\x1a\x80\xff\x00;\x03SP3;LB\x0eshifted"),
    ("label at the start", b"LBHELLO\x03"),
    ("label past 2730 characters", b"PA0,0;LB" + b"W" * 3000 + b"\x03PD;PR1,1;"),
    ("label without end", b"PD;PA1,1;LBno end here\r\n"),
    ("ignored commands", b"IN;SC0,100,0,100;SR1,2;VS5;IP0,0,10,10;DI1,0;SI.2,.3;CA5;"
                         b"PD;PA1,1;XY;ZZ1,2\rPA2,2;"),
    ("commands 25", b"PU;" * 25),
    ("only negative points", b"PA-10,-20;PA-30,-40;"),
    ("beyond 16000", b"PA20000,20000;"),
    ("fractions dropped in pass 1", b"PA10.9,-3.7;PR0.5,0.5;PR0.5,0.5;"),
    ("negative zero sums", b"PD;PA-5,-5;PR5,5;PR-0,-0;PA0.00001,-0.00001;"),
]
