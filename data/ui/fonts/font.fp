!!ARBfp1.0
# The glyph's coverage picks the vertex colour over the shadow colour; the
# shadow is the coverage a little down and to the left, times its strength.
PARAM shadow = program.local[0];
TEMP glyph, shade, at, colour;
TEX glyph, fragment.texcoord[0], texture[0], 2D;
ADD at, fragment.texcoord[0], { -0.002, 0.002, 0, 0 };
TEX shade, at, texture[0], 2D;
MUL shade.a, shade.a, shadow.w;
LRP colour.rgb, glyph.a, fragment.color, shadow;
MAX colour.a, glyph.a, shade.a;
MUL colour.a, colour.a, fragment.color.a;
MOV result.color, colour;
END
