#version 120

uniform vec4 colour;

void main()
{
    gl_FragColor = vec4(1.0, 1.0, 1.0, colour.a);
}
