// PLACEHOLDER until the picture layers, the sphere and the clouds land: the
// start-up preparations do nothing.
#include "effects/backdrop.h"
#include "effects/clouds.h"
#include "effects/sphere.h"

void prepare_picture() {}
void build_sphere(float) {}
void prepare_clouds() {}
