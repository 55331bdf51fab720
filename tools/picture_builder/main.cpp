// picture_builder <recipe directory> <output.raw> [--preview <directory>]
//
// Renders the title picture: 640 x 480 grey bytes, top row first, no header.
// The scene comes from <recipe directory>/scene.txt, the name line in the
// bottom-left strip from <recipe directory>/name_line.txt. With --preview it
// also writes PNG previews of how the intro will colour the result.
#include <cstdio>
#include <cstring>

#include "lettering.h"
#include "preview.h"
#include "scene.h"

namespace {

uint8_t picture[picture_width * picture_height];
SceneRecipe scene_recipe;
NameLine name_line;

// Written beside the target and renamed into place, so that a failed run
// never leaves a truncated picture that the build would take as finished.
bool write_raw(const char* path) {
    char partial[4096];
    std::snprintf(partial, sizeof partial, "%s.partial", path);
    FILE* f = std::fopen(partial, "wb");
    if (!f) {
        std::fprintf(stderr, "%s: cannot write\n", partial);
        return false;
    }
    const bool written = std::fwrite(picture, 1, sizeof picture, f) == sizeof picture;
    if (std::fclose(f) != 0 || !written || std::rename(partial, path) != 0) {
        std::fprintf(stderr, "%s: cannot write\n", path);
        std::remove(partial);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const bool with_preview = argc == 5 && std::strcmp(argv[3], "--preview") == 0;
    if (argc != 3 && !with_preview) {
        std::fprintf(
            stderr,
            "usage: picture_builder <recipe directory> <output.raw> [--preview <directory>]\n");
        return 2;
    }
    char path[4096];
    std::snprintf(path, sizeof path, "%s/scene.txt", argv[1]);
    if (!read_scene_recipe(path, &scene_recipe)) return 1;
    std::snprintf(path, sizeof path, "%s/name_line.txt", argv[1]);
    if (!read_name_line(path, &name_line)) return 1;

    // The name is laid out first so that a bad outline fails at once, not
    // after the scene has been rendered.
    if (!lay_out_name_line(name_line)) return 1;
    render_scene(scene_recipe, picture);
    render_name_line(name_line, picture);
    if (!write_raw(argv[2])) return 1;
    if (with_preview && !write_previews(picture, argv[4])) return 1;
    return 0;
}
