#version 120

uniform mat4 worldViewProj;

varying vec2 uv;
varying vec4 colour;

void main()
{
    uv = gl_MultiTexCoord0.xy;
    colour = gl_Color;
    gl_Position = worldViewProj * gl_Vertex;
}
