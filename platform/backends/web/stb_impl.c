/* The stb decoders and writers that Debian's libstb brings natively, compiled here for
   the web build: Ogg Vorbis for the sounds, TrueType for the UI's fonts, PNG writing for
   screenshots. (stb_image, the PNG reader, is compiled by platform/assets.) */
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <stb/stb_vorbis.h>
