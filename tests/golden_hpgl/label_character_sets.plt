CO"Character sets. The DXF's header names code page 1252 ($DWGCODEPAGE
ANSI_1252); a character 1252 lacks is written as \U+ and its four hex
digits. SI0.5,1: a cell 300 units (7.5 mm) across, 10 mm high.
1. Set 0 (CS0, as IN leaves it) reads the bytes 160 to 254 as Roman-8: B3
is the degree sign (1252's B0), F6 the em dash (1252's 97), FC a black
square (U+25A0) and AF the lira sign (U+20A4): one TEXT at (25,25),
5 B0 C 20 97 20 \U+25A0 \U+20A4.
2. CS33, ISO German: [ \ ] { | } ~ @ print Ae, Oe, Ue, ae, oe, ue, sharp s,
section sign: C4 D6 DC E4 F6 FC DF A7 at (25,50).
3. CA7;SA: the alternate set, Roman-8's extensions at the 7-bit bytes: 3
(33 hex) prints B3's degree sign, a (61) E1's A tilde (1252's C3): B0 C3 at
(25,75); the shift in (0F) inside the label goes back to the standard set,
ISO German, and starts a new TEXT: [ prints C4 at (40,75).
4. CS14, ISO 8859-1: the bytes as they are: B0 E9 at (25,100).
5. CS35, ISO British: SM# draws the pound sign (A3) centred on (50,125).
6. DF sets CS0, CA0, SS and SR's size again (3.15 mm high, width factor
1.06071): [ and the byte 80, which prints nothing in Roman-8 and is
written as a space: 5B 20 at (25,150).
Result: 7 TEXTs on PEN1.";
IN;SP1;SI0.5,1;
PA1000,1000;LB5³C ö ü¯;
PA1000,2000;CS33;LB[\]{|}~@;
PA1000,3000;CA7;SA;LB3a[;
PA1000,4000;CS14;LB°é;
CS35;SM#;PA2000,5000;SM;
DF;PA1000,6000;LB[€;
