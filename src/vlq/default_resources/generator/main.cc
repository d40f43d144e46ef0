// Generates the toolkit's default resources that are drawn rather than
// written: the skin images, the default bitmap font and its description,
// and the manifest that lists them for embedding.
//
// vlq_resource_generator OUTPUT_FOLDER FONT.ttf

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "font_strips.h"
#include "skin_images.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: vlq_resource_generator OUTPUT_FOLDER FONT.ttf\n");
    return 1;
  }
  const std::string root = argv[1];
  for (const char* folder : {"", "/default_skin", "/fonts"}) {
    std::string path = root + folder;
    if (mkdir(path.c_str(), 0755) != 0 && errno != EEXIST) {
      fprintf(stderr, "cannot make the folder %s\n", path.c_str());
      return 1;
    }
  }
  std::vector<std::string> written;
  if (!vlq::resources::WriteSkinImages(root, "default_skin", written)) return 1;
  if (!vlq::resources::WriteDefaultFont(argv[2], root, "fonts", written)) return 1;
  std::ofstream manifest(root + "/manifest.txt", std::ios::trunc);
  for (const std::string& file : written) manifest << file << "\n";
  if (!manifest) {
    fprintf(stderr, "cannot write the manifest\n");
    return 1;
  }
  return 0;
}
