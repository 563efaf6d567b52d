// pelorin_itk_read_image: reads one image through ITK's own NRRD or MetaImage reader, as ITK,
// 3D Slicer and SimpleITK open what pelorin-convert wrote, and prints what ITK sees:
//   size X Y Z / origin X Y Z / spacing X Y Z / direction I(xyz) J(xyz) K(xyz)
// (the unit direction of each index axis) and one "value I J K V" line per voxel asked for.
// Usage: pelorin_itk_read_image HEADER [I,J,K ...]
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "itkImage.h"
#include "itkImageFileReader.h"
#include "itkMetaImageIOFactory.h"
#include "itkNrrdImageIOFactory.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: pelorin_itk_read_image HEADER [I,J,K ...]\n";
        return 2;
    }
    itk::NrrdImageIOFactory::RegisterOneFactory();
    itk::MetaImageIOFactory::RegisterOneFactory();
    using Image = itk::Image<double, 3>;
    auto reader = itk::ImageFileReader<Image>::New();
    reader->SetFileName(argv[1]);
    try {
        reader->Update();
    } catch (const itk::ExceptionObject& failure) {
        std::cerr << failure << "\n";
        return 1;
    }
    const Image* image = reader->GetOutput();
    std::cout.precision(17);
    const auto size = image->GetLargestPossibleRegion().GetSize();
    std::cout << "size " << size[0] << " " << size[1] << " " << size[2] << "\n";
    std::cout << "origin " << image->GetOrigin()[0] << " " << image->GetOrigin()[1] << " "
              << image->GetOrigin()[2] << "\n";
    std::cout << "spacing " << image->GetSpacing()[0] << " " << image->GetSpacing()[1] << " "
              << image->GetSpacing()[2] << "\n";
    // The matrix's columns are the index axes.
    std::cout << "direction";
    for (unsigned axis = 0; axis < 3; ++axis) {
        for (unsigned part = 0; part < 3; ++part) {
            std::cout << " " << image->GetDirection()[part][axis];
        }
    }
    std::cout << "\n";
    for (int k = 2; k < argc; ++k) {
        Image::IndexType index;
        char comma1 = 0;
        char comma2 = 0;
        std::istringstream voxel(argv[k]);
        voxel >> index[0] >> comma1 >> index[1] >> comma2 >> index[2];
        std::cout << "value " << index[0] << " " << index[1] << " " << index[2] << " "
                  << image->GetPixel(index) << "\n";
    }
    return 0;
}
