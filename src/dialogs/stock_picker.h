// The stock picker that every task asks for its stock: a highlight moved over the
// portfolio's symbols with the cursor keys, or a symbol typed. It leaves currentStock and
// the symbol in the stock-file name slot.
#pragma once
#include "base/program.h"

namespace valomire {

// What the picker gave: the length of the symbol chosen (0: the user left) and the status
// (0 found, 2 not in the portfolio, 5 nothing typed for an empty portfolio, 99 Esc).
struct Pick {
    int length = 0;
    int status = 0;
    bool left() const { return length == 0; }
    bool found() const { return length != 0 && status == 0; }
};
Pick pickStock(Program& p);
// The entry of the list the highlight moves to from `current` by a cursor key, N entries.
int movedEntry(int current, int scanCode, int count);
// The picker until it gives a stock of the portfolio whose file is there, opened as the
// stock file; false when the user left it. A missing file is reported at the given step.
bool pickStockWithFile(Program& p, int openStepNumber);
// "Portfolio is empty" and "Press any key to continue".
void showEmptyPortfolio(Program& p);
// The first screen of a task on one stock: files closed, the title on row 2 at its
// column. False (after "Portfolio is empty") when there is no stock to choose.
bool startStockTask(Program& p, int stepNumber, int titleColumn, std::string_view title);
// The same, then a stock picked whose file opens (pickStockWithFile), and the task's step
// again. False when there was no stock or the user left the picker.
bool startStockFileTask(Program& p, int stepNumber, int titleColumn, std::string_view title,
                        int openStepNumber);

enum class AddAnswer { added, declined, portfolioFull };
// For a symbol the picker did not find: "Portfolio is full", or the question "Do you want
// to add this stock (Y/N)?" and, on yes, the new row as currentStock.
AddAnswer offerToAddStock(Program& p);

} // namespace valomire
