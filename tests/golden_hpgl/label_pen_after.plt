CO"Where the pen is after a label. SI0.5,1: a character 200 units wide and
400 high (a TEXT of height 10, width factor 0.75), a cell 300 across, lines
800 apart. A label leaves the pen where the next character would go only
when the next label would go on from it: LO 1, 2, 3 (and 11 to 13) on the
path to the right, LO 3, 6, 9 down (DV1), LO 7, 8, 9 to the left (DV2), LO
1, 4, 7 up (DV3). After any other label the pen is back where the label
started.
1. PA1000,1000;LO18 'LEFT' (1200 units) ends left of the point, half a
character (100) away: aligned right and middle at (22.5,25), its corner at
(-7.5,20); the pen goes back to (1000,1000), so PD2500,2700 draws from
(25,25) to (62.5,67.5).
2. LO1 'AB' at (25,100) ends at (1600,4000): PD;PA1000,5000 draws from
(40,100) to (25,125).
3. LO4 'AB' centred at (4000,1000): its corner (92.5,25), aligned at
(100,25); the pen is back at (4000,1000), CP1,0 moves a cell right: 'C'
centred at (107.5,25), its corner (103.75,25).
4. LO6 'AB' CR LF 'C' at (4000,4000): each line aligned centre and top as a
label of its own: 'AB' at (100,100), corner (92.5,90); the CR and LF take
the pen and the carriage-return point a line down, 'C' at (100,80), corner
(96.25,70); then the pen is back at (4000,4000): PD;PR0,-400 draws from
(100,100) to (100,90).
5. DV1 (down), LO3: characters 800 units (2 heights) one below the other,
the first one's top at the point: 'A' at (175,90), 'B' at (175,70); the pen
goes on to (7000,2400), where the next label 'C' puts its top: 'C' at
(175,50), and the pen to (7000,1600): PD;PR400,0 draws from (175,40) to
(185,40).
6. DV2 (to the left), LO7: the first character right of the point's left,
ending at it: 'A' at (267.5,25), 'B' at (260,25); the pen goes on to
(10400,1000): PD;PR0,400 draws from (260,25) to (260,35).
7. DV3,1 (up, line feeds to the left), LO1: 'A' at (25,175); the pen goes up
to (1000,7800); the LF moves it and the carriage-return point a cell left:
'B' at (17.5,195). CP; goes to the carriage-return point and a line on: 'C'
at (10,175).
Each character of DV's paths down, left and up is a TEXT of its own, at its
corner.
Result: 14 TEXTs and 5 POLYLINEs of one segment each on PEN1.";
IN;SP1;SI0.5,1;
PA1000,1000;LO18;LBLEFT;PD2500,2700;PU;
PA1000,4000;LO1;LBAB;PD;PA1000,5000;PU;
PA4000,1000;LO4;LBAB;CP1,0;LBC;
PA4000,4000;LO6;LBAB
C;PD;PR0,-400;PU;
PA7000,4000;DV1;LO3;LBAB;LBC;PD;PR400,0;PU;
PA11000,1000;DV2;LO7;LBAB;PD;PR0,400;PU;
PA1000,7000;DV3,1;LO1;LBA
B;CP;LBC;DV;
