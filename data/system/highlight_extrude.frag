#version 120

uniform sampler2D diffuseMap;
uniform vec4 colour;

varying vec2 uv;

void main()
{
    gl_FragColor = vec4(1.0, 1.0, 1.0, texture2D(diffuseMap, uv).a * colour.a);
}
