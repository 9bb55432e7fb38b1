#version 120

uniform vec4 rimcolor;

varying float edge;

void main()
{
    // A faint fill keeps the whole figure readable; the outline is bright.
    float strength = 0.3 + 0.7 * smoothstep(0.2, 0.9, edge);
    gl_FragColor = vec4(rimcolor.rgb, rimcolor.a * strength);
}
