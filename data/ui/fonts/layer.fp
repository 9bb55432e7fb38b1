!!ARBfp1.0
# A layer's picture: the atlas's texel times the vertex colour, as the
# fixed-function pipeline draws it.
TEMP texel;
TEX texel, fragment.texcoord[0], texture[0], 2D;
MUL result.color, texel, fragment.color;
END
