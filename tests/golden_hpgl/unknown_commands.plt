CO"Commands the converter does not know are counted on the console by
mnemonic and passed over with their parameters, as is a lone letter.
ZZ twice, QQ and XX once; SM* sets a symbol, and the PU; after it has no
point to draw it at.
Result: one POLYLINE (0,0) (10,0), Unsupported Command QQ 1, XX 1, ZZ 2.";
IN;ZZ1,2;SP1;QQ;PU0,0;Q1,2;PD400,0;XX"a;b";SM*;ZZ;PU;
