#pragma once
// A mesh shading's image, its triangles rasterised a band of rows at a time into a store that
// only holds the band: the stored components (through the mesh's function, if any) of every
// covered pixel of a row go through the colour conversion in one call, which costs far less per
// pixel than converting each on its own.
#include <cstddef>

#include "quirelet/pdf-interpret/shading_encode.hpp"

namespace quirelet::pdf_raster {

// Fills the `width` x `height` ARGB32 image of a mesh `shading` whose pixel (i, j) samples the
// device point (box.x0 + i + 0.5, box.y0 + j + 0.5): byte for byte what sampling every pixel on
// its own gives. `band_rows` image rows are drawn at a time; 0 picks a band of a few megabytes.
void fill_mesh_shading(const pdf_interpret::EncodedShading& shading, const pdf_interpret::Rect& box, int width,
                       int height, unsigned char* data, std::size_t stride, int band_rows = 0);

}  // namespace quirelet::pdf_raster
