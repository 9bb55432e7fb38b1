#version 120

uniform mat4 worldViewProj;
uniform float extrude;

varying vec2 uv;

void main()
{
    uv = gl_MultiTexCoord0.xy;
    gl_Position = worldViewProj * vec4(gl_Vertex.xyz + gl_Normal * extrude, 1.0);
}
