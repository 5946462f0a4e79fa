# Read by cpack before it installs into its staging folder: the program's
# folder goes to the archive's top (see CDS_PROGRAM_DIR in CMakeLists.txt).
set(ENV{CDS_PACKAGING_PROGRAM_FOLDER} 1)
