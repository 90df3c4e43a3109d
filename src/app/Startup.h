#pragma once
// The start of the program after its application object exists: the title,
// then the forms, created once in a fixed order (the first becomes the main
// window) and kept, hidden, until the end.

// Sets the title "Byteloom" and creates Form1, SearchForm,
// ReplacePromptForm, ReplaceForm, PreviewForm, PrintSetupForm and
// PrintStatusForm.
void StartUp();
// Destroys the forms and clears their pointers.
void ShutDown();
