// The page view's printing texts and those of the print-to-file step.
#include "resources/ResourceModule.h"

// Registers the texts for printing from the page view: the messages for a print or preview that
// cannot go on, mostly with advice on what to do next, and the extension, file name, filter and
// title for output to a PDF file. It holds literals only, and each text is known by its number.
MV_RESOURCES(VantrelPrintStrings)
{
    // The %1 in 61710 is the place for the printer's name and must survive rewording. In 61511
    // single bars part each label from its pattern and the double bar ends the list.
    r.Strings({
        {26393, "There is no printer to print on.\n\nChoose or install a printer, then print again."},
        {26394, "Printing"},
        {26395,
         "A picture on the page could not be drawn at the printer's size, so nothing was printed.\n\n"
         "Close other programs to free memory, or print a smaller part of the page, then print again."},
        {26396, "The pages asked for are not in this document, so nothing was printed.\n\n"
                "Choose all pages, or pages from 1 to the document's last page."},
        {26398, "There is not enough memory for the sheet at the printer's resolution, so nothing was printed.\n\n"
                "Close other programs to free memory, or choose a lower print quality, then print again."},
        {26399, "There is not enough memory for the sheet at the printer's resolution, so the preview cannot be "
                "shown.\n\nClose other programs to free memory, then try again."},
        {26397,
         "Prints go out on the page's paper and orientation, so the paper chosen here was not kept.\n\n"
         "Change the paper in File > Page Setup. The printer is the one chosen in File > Print."},
        {61509, "pdf"},
        {61510, "Output.pdf"},
        {61511, "PDF Files (*.pdf)|*.pdf|All Files (*.*)|*.*||"},
        {61512, "Print to PDF File"},
        {61702, "The print could not be started."},
        {61710, "The printer \"%1\" is no longer there, so nothing was printed.\n\n"
                "Choose a printer in the Print dialog and print again."},
    });
}
