#version 120

// The world matrices of the bones of the part being drawn, three rows each;
// as many bones as the figures' own skinned program holds.
uniform vec4 worldMatrix3x4Array[72];
uniform mat4 viewProj;
uniform float extrude;

attribute vec4 blendIndices;

varying vec2 uv;

void main()
{
    // Every vertex of a figure follows one bone, with its full weight.
    int row = int(blendIndices.x) * 3;
    vec4 r0 = worldMatrix3x4Array[row];
    vec4 r1 = worldMatrix3x4Array[row + 1];
    vec4 r2 = worldMatrix3x4Array[row + 2];
    vec3 world = vec3(dot(r0, gl_Vertex), dot(r1, gl_Vertex), dot(r2, gl_Vertex));
    vec3 normal = vec3(dot(r0.xyz, gl_Normal), dot(r1.xyz, gl_Normal), dot(r2.xyz, gl_Normal));
    uv = gl_MultiTexCoord0.xy;
    gl_Position = viewProj * vec4(world + normal * extrude, 1.0);
}
