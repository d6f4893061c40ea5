// The program's own texts and its icon: title, credit, information text and hints.
#pragma once

#include <QIcon>
#include <QString>

// The application title: the name on the task bar and the title of error boxes.
QString ProgramTitle();

// The author credit, kept scrambled in the program and unscrambled here: the
// window's first caption and the end of the information text's first line.
QString UnscrambledCredit();

// The information text the list shows before the first search, its lines
// separated by "#", the first ending in `credit`.
QString InfoText(const QString &credit);

// The hints of the entry field, Go and Open; "<=" has its own in the design.
QString EnterWordHint();
QString StartHint();
QString OpenFileHint();

// The program's icon: the installed icon theme's, else the copy built in.
QIcon ProgramIcon();
