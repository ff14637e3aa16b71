/* The PNG decoder for builds without Debian's libstb (the web build). */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>
