#version 120

// 80 copies per batch, three rows of the world matrix each.
uniform vec4 worldMatrix3x4Array[240];
uniform mat4 viewProjMatrix;
uniform vec4 ambient;
uniform vec4 lightDiffuse;
uniform vec4 lightPosition;
uniform vec4 surfaceDiffuse;
uniform vec4 surfaceAmbient;

attribute vec4 blendIndices;

varying vec2 uv;

void main()
{
    int row = int(blendIndices.x) * 3;
    vec4 r0 = worldMatrix3x4Array[row];
    vec4 r1 = worldMatrix3x4Array[row + 1];
    vec4 r2 = worldMatrix3x4Array[row + 2];
    vec3 world = vec3(dot(r0, gl_Vertex), dot(r1, gl_Vertex), dot(r2, gl_Vertex));
    vec3 normal = normalize(vec3(dot(r0.xyz, gl_Normal), dot(r1.xyz, gl_Normal), dot(r2.xyz, gl_Normal)));

    // Light towards the light: a directional light's w is 0, a point light's 1.
    vec3 toLight = normalize(lightPosition.xyz - world * lightPosition.w);
    float lambert = max(dot(normal, toLight), 0.0);
    gl_FrontColor = vec4(surfaceAmbient.rgb * ambient.rgb + surfaceDiffuse.rgb * lightDiffuse.rgb * lambert,
                         surfaceDiffuse.a);

    uv = gl_MultiTexCoord0.xy;
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_Position = viewProjMatrix * vec4(world, 1.0);
}
