#version 120

uniform mat4 worldViewProj;
uniform vec4 eyePosition;

varying float edge;

void main()
{
    vec3 toEye = normalize(eyePosition.xyz - gl_Vertex.xyz);
    edge = 1.0 - abs(dot(normalize(gl_Normal), toEye));
    gl_Position = worldViewProj * gl_Vertex;
}
