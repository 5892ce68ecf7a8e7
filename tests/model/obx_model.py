"""A second, independent implementation of obxtodxf's conversion, in plain Python.

It is written apart from the C++ sources, on purpose, so that the differential test
can hold two readings of the same behaviour against each other byte for byte. It
models one complete run on the bytes of one plot file and gives the console text and
the DXF text; file failures, the exit status and the usage text are not modelled.

Reals are Python floats (IEEE doubles) computed in the order the converter computes
them; counts are unbounded integers; FormatReal works on the exact binary value.
"""

import math
import re
from fractions import Fraction

CRLF = b"\r\n"
SEMICOLON = 59
CARRIAGE_RETURN = 13
LINE_FEED = 10
SPACE = 32
END_BYTE = 26
ETX = 3
SHIFT_OUT = 14
SHIFT_IN = 15
NUL = 0
# Label bytes written as a space in the TEXT record's value line.
LABEL_SPACES = frozenset([NUL, CARRIAGE_RETURN, LINE_FEED])

DEGREES_PER_RADIAN = 57.2958

NUMBER_CHARS = frozenset(b" +-.0123456789")
# An optional sign, then at least one digit or point: digits, optionally a point and digits.
VALID_NUMBER = re.compile(rb"[+-]?(?=[0-9.])[0-9]*(?:\.[0-9]*)?")
LAYER_NAMES = (b"0", b"PEN1", b"PEN2", b"PEN3", b"PEN4", b"PEN5", b"PEN6", b"PEN7",
               b"PEN8", b"PEN9")

# Bytes each variant of the mnemonic reader passes over ahead of a command, and
# the second byte it leaves when the data end before it.
PASS_ONE_SKIPPED = frozenset(list(range(0, 33)) + [SEMICOLON])
PASS_TWO_SKIPPED = frozenset([SPACE, CARRIAGE_RETURN, LINE_FEED])
PASS_ONE_SECOND_START = END_BYTE
PASS_TWO_SECOND_START = ord("?")

END_MNEMONIC = bytes([END_BYTE, END_BYTE])
IGNORED_COMMANDS = frozenset([b"CA", b"SC", b"SR", b"VS", b"IN", b"IP", b"DI", b"SI"])


# ---------------------------------------------------------------------------
# Number text


def format_real(value, width, decimals):
    """The text of a real: at most 11 significant digits, cut from the exact binary
    value and rounded once, half away from zero; no exponent; padded in front."""
    decimals = min(decimals, 11)
    magnitude = Fraction(abs(value))
    if magnitude == 0:
        shown = 0
    else:
        # k: the power of ten of the leading digit, exactly.
        whole = magnitude.numerator // magnitude.denominator
        if whole >= 1:
            k = len(str(whole)) - 1
        else:
            k = -1
            while magnitude * Fraction(10) ** (-k) < 1:
                k -= 1
        kept = min(decimals + k + 1, 11)
        # The unit of the last kept digit is 10^q.
        q = k + 1 - kept
        scaled = magnitude / Fraction(10) ** q
        rounded = math.floor(scaled + Fraction(1, 2))
        # The shown value is rounded * 10^q, with q >= -decimals: count it in
        # units of the last decimal place.
        shown = rounded * 10 ** (q + decimals)
    digits = str(shown).rjust(decimals + 1, "0")
    if decimals > 0:
        text = digits[:-decimals] + "." + digits[-decimals:]
    else:
        text = digits
    if value < 0:
        text = "-" + text
    return text.rjust(width).encode("ascii")


def format_integer(value, width):
    return str(value).rjust(width).encode("ascii")


def number_value(text):
    """The value of a number text (its non-space characters), 0 when invalid."""
    if VALID_NUMBER.fullmatch(text) is None:
        return 0.0
    if text.lstrip(b"+-") == b".":
        return 0.0
    value = float(text.decode("ascii"))
    # Correctly rounded from the decimal text; a zero is never negative.
    return 0.0 if value == 0 else value


# ---------------------------------------------------------------------------
# Arc geometry


def solve_arc(px, py, dx, dy, sweep):
    """Returns (centreX, centreY, radius, start, end, endX, endY)."""
    centre_x = px + dx
    centre_y = py + dy
    radius = math.sqrt(dx * dx + dy * dy)
    if dx == 0:
        a = -90.0 if dy < 0 else 90.0
    elif dy == 0:
        a = 0.0
    else:
        a = math.atan(dy / dx) * DEGREES_PER_RADIAN
    t = (a + sweep) / DEGREES_PER_RADIAN
    ex = math.cos(t) * radius
    ey = math.sin(t) * radius
    if dx >= 0:
        end_x = centre_x - ex
        end_y = centre_y - ey
        start = a + 180
        end = (a + 180) + sweep
    else:
        end_x = centre_x + ex
        end_y = centre_y + ey
        start = a
        end = a + sweep
    if sweep < 0:
        start, end = end, start
    return centre_x, centre_y, radius, start, end, end_x, end_y


# ---------------------------------------------------------------------------
# The run


class ModelRun:
    def __init__(self, plot_bytes):
        self.data = bytes(plot_bytes)
        self.pos = 0
        self.console = bytearray()
        self.dxf = bytearray()
        self.command_count = 0
        self.mnemonic = b""
        self.last_terminator = SPACE
        self.pen_number = 0
        self.pen_down = False
        # Pass 1: doubled units.
        self.track_x = 0.0
        self.track_y = 0.0
        self.min_x = self.min_y = self.max_x = self.max_y = 0.0
        self.margin_x = self.margin_y = 0.0
        # Pass 2: drawing units.
        self.plot_x = 0.0
        self.plot_y = 0.0
        self.line_count = 0
        self.arc_count = 0
        self.text_count = 0

    # Byte stream -----------------------------------------------------------

    def at_end(self):
        return self.pos >= len(self.data)

    def read_byte(self):
        b = self.data[self.pos]
        self.pos += 1
        return b

    def read_mnemonic(self, skipped, second_start):
        first = SPACE
        second = second_start
        while first in skipped and not self.at_end():
            first = self.read_byte()
        if not self.at_end():
            second = self.read_byte()
        self.mnemonic = bytes([first, second])
        self.command_count += 1
        if self.command_count % 10 == 0:
            self.console += b"."

    def skip_command(self):
        last = SPACE
        while not self.at_end() and last != SEMICOLON and last != CARRIAGE_RETURN:
            last = self.read_byte()

    # Numbers ---------------------------------------------------------------

    def read_number(self):
        text = bytearray()
        terminator = None
        last_read = None
        while not self.at_end():
            b = self.read_byte()
            last_read = b
            if b not in NUMBER_CHARS:
                terminator = b
                break
            if b == SPACE:
                continue
            if len(text) < 20:
                text.append(b)
        if terminator is None:
            # The data ended: the last byte read, or ';' when none was read.
            terminator = last_read if last_read is not None else SEMICOLON
        if terminator == CARRIAGE_RETURN:
            terminator = SEMICOLON
        self.last_terminator = terminator
        return number_value(bytes(text))

    def read_scaled_number(self):
        value = self.read_number()
        return float(2 * int(value))

    # Pass 1 ----------------------------------------------------------------

    def reset_extents(self):
        self.min_x = self.min_y = 32000.0
        self.max_x = self.max_y = 0.0
        self.track_x = self.track_y = 0.0

    def update_extents(self):
        x, y = self.track_x, self.track_y
        if x < self.min_x:
            self.min_x = x
        if x > self.max_x:
            self.max_x = x
        if y < self.min_y:
            self.min_y = y
        if y > self.max_y:
            self.max_y = y

    def track_pairs(self, relative):
        self.last_terminator = SPACE
        while True:
            x = self.read_scaled_number()
            y = self.read_scaled_number()
            if relative:
                self.track_x = self.track_x + x
                self.track_y = self.track_y + y
            else:
                self.track_x, self.track_y = x, y
            self.update_extents()
            if self.last_terminator == SEMICOLON:
                return

    def track_label(self):
        count = 0
        last = None
        while not self.at_end():
            last = self.read_byte()
            count += 1
            if last == ETX:
                break
        if last == ETX:
            count -= 1
        self.track_x = self.track_x + 12 * count
        self.update_extents()

    def track_arc(self):
        dx = self.read_scaled_number()
        dy = self.read_scaled_number()
        sweep = self.read_number()
        cx, cy, r, s, e, end_x, end_y = solve_arc(self.track_x, self.track_y, dx, dy, sweep)
        if s < 90 and 90 < e:
            self.track_x, self.track_y = cx, cy + r
            self.update_extents()
        if s < 180 and 180 < e:
            self.track_x, self.track_y = cx - r, cy
            self.update_extents()
        if s < 270 and 270 < e:
            self.track_x, self.track_y = cx, cy - r
            self.update_extents()
        if (s < 0 and 0 < e) or (s < 360 and 360 < e):
            self.track_x, self.track_y = cx + r, cy
            self.update_extents()
        self.track_x, self.track_y = end_x, end_y
        self.update_extents()

    def finish_extents(self):
        self.max_x = self.max_x / 2
        self.max_y = self.max_y / 2
        self.min_x = self.min_x / 2
        self.min_y = self.min_y / 2
        self.margin_x = (self.max_x - self.min_x) * 0.1
        self.margin_y = (self.max_y - self.min_y) * 0.1

    def pass_one(self):
        self.command_count = 0
        while not self.at_end():
            self.read_mnemonic(PASS_ONE_SKIPPED, PASS_ONE_SECOND_START)
            m = self.mnemonic
            if m == b"PA":
                self.track_pairs(relative=False)
            elif m == b"PR":
                self.track_pairs(relative=True)
            elif m == b"AR":
                self.track_arc()
            elif m == b"LB":
                self.track_label()
            elif m == END_MNEMONIC:
                return
            else:
                self.skip_command()

    # DXF writing -----------------------------------------------------------

    def line(self, text):
        self.dxf += text
        self.dxf += CRLF

    def real_line(self, value):
        self.line(format_real(value, 9, 4))

    def layer_name(self):
        if 0 <= self.pen_number <= 9:
            return LAYER_NAMES[self.pen_number]
        return LAYER_NAMES[0]

    def write_prologue(self):
        pairs = [
            (b"  0", b"SECTION"), (b"  2", b"HEADER"),
            (b"  9", b"$EXTMAX"),
            (b" 10", format_real(self.max_x, 9, 4)),
            (b" 20", format_real(self.max_y, 9, 4)),
            (b"  9", b"$EXTMIN"),
            (b" 10", format_real(self.min_x, 9, 4)),
            (b" 20", format_real(self.min_y, 9, 4)),
            (b"  9", b"$LIMMAX"),
            (b" 10", format_real(self.max_x + self.margin_x, 9, 4)),
            (b" 20", format_real(self.max_y + self.margin_y, 9, 4)),
            (b"  9", b"$LIMMIN"),
            (b" 10", format_real(self.min_x - self.margin_x, 9, 4)),
            (b" 20", format_real(self.min_y - self.margin_y, 9, 4)),
            (b"  0", b"ENDSEC"),
            (b"  0", b"SECTION"), (b"  2", b"TABLES"),
            (b"  0", b"TABLE"), (b"  2", b"LTYPE"), (b" 70", b"1"),
            (b"  0", b"LTYPE"), (b"  2", b"Continuous"), (b" 70", b"64"),
            (b"  3", b"Solid Line"), (b" 72", b"65"), (b" 73", b"0"), (b" 40", b"0.0"),
            (b"  0", b"ENDTAB"),
            (b"  0", b"TABLE"), (b"  2", b"LAYER"), (b" 70", b"9"),
        ]
        for pen in range(1, 10):
            pairs += [(b"  0", b"LAYER"), (b"  2", LAYER_NAMES[pen]), (b" 70", b"0"),
                      (b" 62", format_integer(pen, 0)), (b"  6", b"CONTINUOUS")]
        pairs += [
            (b"  0", b"ENDTAB"),
            (b"  0", b"TABLE"), (b"  2", b"STYLE"), (b" 70", b"1"),
            (b"  0", b"STYLE"), (b"  2", b"STANDARD"), (b" 70", b"0"), (b" 40", b"0.0"),
            (b" 41", b"1.0"), (b" 50", b"0.0"), (b" 71", b"0"), (b" 42", b"0.2"),
            (b"  3", b"TXT"),
            (b"  0", b"ENDTAB"),
            (b"  0", b"TABLE"), (b"  2", b"VIEW"), (b" 70", b"0"),
            (b"  0", b"ENDTAB"),
            (b"  0", b"ENDSEC"),
            (b"  0", b"SECTION"), (b"  2", b"BLOCKS"),
            (b"  0", b"ENDSEC"),
            (b"  0", b"SECTION"), (b"  2", b"ENTITIES"),
        ]
        assert len(pairs) == 100
        for code, value in pairs:
            self.line(code)
            self.line(value)

    def write_epilogue(self):
        for text in (b"  0", b"ENDSEC", b"  0", b"EOF"):
            self.line(text)

    def emit_line(self, x1, y1, x2, y2):
        self.line(b"  0")
        self.line(b"LINE")
        self.line(b"  8")
        self.line(self.layer_name())
        self.line(b" 10")
        self.real_line(x1)
        self.line(b" 20")
        self.real_line(y1)
        self.line(b" 11")
        self.real_line(x2)
        self.line(b" 21")
        self.real_line(y2)
        self.line_count += 1

    def emit_arc(self, cx, cy, r, start, end):
        self.line(b"  0")
        self.line(b"ARC")
        self.line(b"  8")
        self.line(self.layer_name())
        self.line(b" 10")
        self.real_line(cx)
        self.line(b" 20")
        self.real_line(cy)
        self.line(b" 40")
        self.real_line(r)
        self.line(b" 50")
        self.real_line(start)
        self.line(b" 51")
        self.real_line(end)
        self.arc_count += 1

    def emit_text(self):
        self.line(b"  0")
        self.line(b"TEXT")
        self.line(b"  8")
        self.line(self.layer_name())
        self.line(b" 10")
        self.real_line(self.plot_x)
        self.line(b" 20")
        self.real_line(self.plot_y)
        self.line(b" 40")
        self.line(b"6")
        self.line(b"  1")
        shifted = False
        label = bytearray()
        while not self.at_end():
            b = self.read_byte()
            if b == SHIFT_OUT:
                shifted = True
            elif b == SHIFT_IN:
                shifted = False
            elif b == ETX:
                break
            elif shifted or b in LABEL_SPACES:
                label.append(SPACE)
            else:
                label.append(b)
        self.line(bytes(label))
        self.text_count += 1

    def plot_pairs(self, relative):
        self.last_terminator = SPACE
        while True:
            x = self.read_number()
            y = self.read_number()
            if relative:
                new_x = self.plot_x + x
                new_y = self.plot_y + y
            else:
                new_x, new_y = x, y
            if self.pen_down:
                self.emit_line(self.plot_x, self.plot_y, new_x, new_y)
            self.plot_x, self.plot_y = new_x, new_y
            if self.last_terminator == SEMICOLON:
                return

    def plot_arc(self):
        dx = self.read_number()
        dy = self.read_number()
        sweep = self.read_number()
        cx, cy, r, s, e, end_x, end_y = solve_arc(self.plot_x, self.plot_y, dx, dy, sweep)
        if self.pen_down:
            self.emit_arc(cx, cy, r, s, e)
        self.plot_x, self.plot_y = end_x, end_y

    def select_pen(self):
        value = Fraction(self.read_number())
        rounded = math.floor(abs(value) + Fraction(1, 2))
        if value < 0:
            rounded = -rounded
        low = rounded & 0xFFFF
        self.pen_number = low - 0x10000 if low >= 0x8000 else low

    def pass_two(self):
        self.command_count = 0
        while not self.at_end():
            self.read_mnemonic(PASS_TWO_SKIPPED, PASS_TWO_SECOND_START)
            m = self.mnemonic
            if m == b"PU":
                self.pen_down = False
                self.skip_command()
            elif m == b"PD":
                self.pen_down = True
                self.skip_command()
            elif m == b"SP":
                self.select_pen()
            elif m == b"PA":
                self.plot_pairs(relative=False)
            elif m == b"PR":
                self.plot_pairs(relative=True)
            elif m == b"LB":
                self.emit_text()
            elif m == b"AR":
                self.plot_arc()
            elif m in IGNORED_COMMANDS:
                self.skip_command()
            elif m == END_MNEMONIC:
                return
            else:
                self.console += b"Unknown Command " + m + CRLF
                self.skip_command()

    # Whole run -------------------------------------------------------------

    def run(self):
        self.reset_extents()
        self.console += b"Pass 1 "
        self.pass_one()
        self.console += CRLF
        self.finish_extents()
        self.console += (b"Drawing Extents   (" + format_real(self.min_x, 9, 1) + b"," +
                         format_real(self.min_y, 9, 1) + b")  ->  (" +
                         format_real(self.max_x, 9, 1) + b"," +
                         format_real(self.max_y, 9, 1) + b")" + CRLF)
        self.console += b"Pass 2 "
        self.pos = 0
        self.command_count = 0
        self.pen_down = False
        self.plot_x = self.plot_y = 0.0
        self.line_count = self.arc_count = self.text_count = 0
        self.write_prologue()
        self.pass_two()
        self.write_epilogue()
        self.console += (CRLF + b"Lines       :" + format_integer(self.line_count, 5) +
                         CRLF + b"Arcs        :" + format_integer(self.arc_count, 5) +
                         CRLF + b"Text Strings:" + format_integer(self.text_count, 5))
        return bytes(self.console), bytes(self.dxf)


def convert(plot_bytes):
    """Returns (console bytes, DXF bytes) of a complete run on these plot bytes."""
    return ModelRun(plot_bytes).run()


if __name__ == "__main__":
    import sys
    console, dxf = convert(open(sys.argv[1], "rb").read())
    sys.stdout.buffer.write(console)
