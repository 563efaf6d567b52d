// pelorin_itk_read_image: reads one image through ITK's own NRRD, MetaImage or NIfTI reader, as
// ITK, 3D Slicer and SimpleITK open what pelorin-convert wrote, and prints what ITK sees:
//   size X Y Z / origin X Y Z / spacing X Y Z / direction I(xyz) J(xyz) K(xyz) / components N
// (the unit direction of each index axis, the samples of a pixel) and one "value I J K V..."
// line per voxel asked for, with the value of each of its components; of a 4-D image of one
// component its four sizes, spacings and origin parts, and "value I J K T V" lines.
// Usage: pelorin_itk_read_image HEADER [I,J,K ...]
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <type_traits>

#include "itkImage.h"
#include "itkImageFileReader.h"
#include "itkImageIOFactory.h"
#include "itkMetaImageIOFactory.h"
#include "itkNiftiImageIOFactory.h"
#include "itkNrrdImageIOFactory.h"
#include "itkVectorImage.h"

namespace {

template <typename Pixel>
double componentOf(const Pixel& pixel, unsigned c) {
    if constexpr (std::is_arithmetic_v<Pixel>) {
        return pixel;
    } else {
        return pixel[c];
    }
}

// The image the header names, read as `Image`, or none (ITK's reason printed) where it cannot be.
template <typename Image>
typename Image::Pointer readImage(const char* header) {
    auto reader = itk::ImageFileReader<Image>::New();
    reader->SetFileName(header);
    try {
        reader->Update();
    } catch (const itk::ExceptionObject& failure) {
        std::cerr << failure << "\n";
        return nullptr;
    }
    return reader->GetOutput();
}

// Reads the image as `Image` and prints what ITK sees of it.
template <typename Image>
int printImage(const char* header, unsigned components, int voxels, char** voxel) {
    const typename Image::Pointer image = readImage<Image>(header);
    if (!image) {
        return 1;
    }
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
    std::cout << "components " << components << "\n";
    for (int k = 0; k < voxels; ++k) {
        typename Image::IndexType index;
        char comma1 = 0;
        char comma2 = 0;
        std::istringstream text(voxel[k]);
        text >> index[0] >> comma1 >> index[1] >> comma2 >> index[2];
        std::cout << "value " << index[0] << " " << index[1] << " " << index[2];
        const auto pixel = image->GetPixel(index);
        for (unsigned c = 0; c < components; ++c) {
            std::cout << " " << componentOf(pixel, c);
        }
        std::cout << "\n";
    }
    return 0;
}

// A 4-D image of one component (volumes one after the other in time): its four sizes, spacings
// and origin parts, and one "value I J K T V" line per voxel asked for as I,J,K,T.
int printFourAxes(const char* header, int voxels, char** voxel) {
    using Image = itk::Image<double, 4>;
    const Image::Pointer image = readImage<Image>(header);
    if (!image) {
        return 1;
    }
    std::cout.precision(17);
    const auto size = image->GetLargestPossibleRegion().GetSize();
    std::cout << "size";
    for (unsigned axis = 0; axis < 4; ++axis) {
        std::cout << " " << size[axis];
    }
    std::cout << "\nspacing";
    for (unsigned axis = 0; axis < 4; ++axis) {
        std::cout << " " << image->GetSpacing()[axis];
    }
    std::cout << "\norigin";
    for (unsigned axis = 0; axis < 4; ++axis) {
        std::cout << " " << image->GetOrigin()[axis];
    }
    std::cout << "\n";
    for (int k = 0; k < voxels; ++k) {
        Image::IndexType index;
        char comma = 0;
        std::istringstream text(voxel[k]);
        text >> index[0] >> comma >> index[1] >> comma >> index[2] >> comma >> index[3];
        std::cout << "value " << index[0] << " " << index[1] << " " << index[2] << " " << index[3]
                  << " " << image->GetPixel(index) << "\n";
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: pelorin_itk_read_image HEADER [I,J,K ...]\n";
        return 2;
    }
    itk::NrrdImageIOFactory::RegisterOneFactory();
    itk::MetaImageIOFactory::RegisterOneFactory();
    itk::NiftiImageIOFactory::RegisterOneFactory();
    auto io = itk::ImageIOFactory::CreateImageIO(argv[1], itk::IOFileModeEnum::ReadMode);
    if (!io) {
        std::cerr << "no ITK reader takes " << argv[1] << "\n";
        return 1;
    }
    io->SetFileName(argv[1]);
    try {
        io->ReadImageInformation();
    } catch (const itk::ExceptionObject& failure) {
        std::cerr << failure << "\n";
        return 1;
    }
    const unsigned components = io->GetNumberOfComponents();
    if (io->GetNumberOfDimensions() == 4 && components == 1) {
        return printFourAxes(argv[1], argc - 2, argv + 2);
    }
    return components > 1
               ? printImage<itk::VectorImage<double, 3>>(argv[1], components, argc - 2, argv + 2)
               : printImage<itk::Image<double, 3>>(argv[1], 1, argc - 2, argv + 2);
}
