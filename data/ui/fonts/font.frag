#version 120

uniform sampler2D fontMap;
uniform vec3 shadow_color;
uniform float shadow_strength;

varying vec2 uv;
varying vec4 colour;

void main()
{
    float glyph = texture2D(fontMap, uv).a;
    float shadow = texture2D(fontMap, uv - vec2(0.002, -0.002)).a * shadow_strength;
    gl_FragColor = vec4(mix(shadow_color, colour.rgb, glyph), max(glyph, shadow) * colour.a);
}
