// cdstimer: the start-up block.

#include "Unit1.h"
#include "ui/RunProgram.h"
#include "ui/TApplication.h"

int main(int argc, char* argv[]) {
  // RunProgram's result becomes the exit code; the start-up steps reach it as a lambda.
  return ui::RunProgram(argc, argv, [] {
    using ui::Application;
    Application->Initialize();
    Application->CreateForm(&Form1);
    Application->Run();
  });
}
