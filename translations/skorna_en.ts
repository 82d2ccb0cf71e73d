<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB">
<context>
    <name>skorna</name>
    <message>
        <source>Не могу обновить данные! Перезагрузите программу.</source>
        <translation>Cannot update the data! Restart the program.</translation>
    </message>
    <message>
        <source>Не могу открыть перечень станций (PST) круга </source>
        <translation>Cannot open the station list (PST) of circuit </translation>
    </message>
    <message>
        <source>Не могу открыть перечень КП (OBOZN) круга </source>
        <translation>Cannot open the list of control points (OBOZN) of circuit </translation>
    </message>
    <message>
        <source>Не могу открыть перечень распред.устройств (RU) круга </source>
        <translation>Cannot open the switchgear list (RU) of circuit </translation>
    </message>
    <message>
        <source>Не могу открыть перечень КП(Obozn) круга </source>
        <translation>Cannot open the list of control points (Obozn) of circuit </translation>
    </message>
    <message>
        <source> (остання дата корегування </source>
        <translation> (last corrected </translation>
    </message>
    <message>
        <source>Ошибка при открытии схемы секционирования</source>
        <translation>Error opening the sectioning scheme</translation>
    </message>
    <message>
        <source>Не вдалося зберегти зображення схеми</source>
        <translation>Could not save the picture of the scheme</translation>
    </message>
    <message>
        <source>Ця функція використовується при появі нового кола або при зміні переліку станцій на існуючому колі. Виконати оновлення?</source>
        <translation>Use this function when a new circuit appears or the station list of an existing circuit changes. Update now?</translation>
    </message>
    <message>
        <source>Ця функція використовується при появі нового кола або при зміні переліку підстацій на існуючому колі. Виконати оновлення?</source>
        <translation>Use this function when a new circuit appears or the substation list of an existing circuit changes. Update now?</translation>
    </message>
    <message>
        <source>Просмотр схем дистанции (версия: </source>
        <translation>District scheme viewer (version: </translation>
    </message>
    <message>
        <source>Удалить запись?</source>
        <translation>Delete the record?</translation>
    </message>
    <message>
        <source>Папка програми доступна лише для читання: зміни не збережено, нічого не змінено.</source>
        <translation>The program folder is read-only: the changes were not saved, nothing was changed.</translation>
    </message>
    <message>
        <source>Просмотрщик схем к/сети уже запущен!</source>
        <translation>The catenary scheme viewer is already running!</translation>
    </message>
    <message>
        <source>Файл неизвестного формата</source>
        <translation>File of an unknown format</translation>
    </message>
    <message>
        <source>Схема не может быть загружена</source>
        <translation>The scheme cannot be loaded</translation>
    </message>
    <message>
        <source>Список секций не может быть загружен</source>
        <translation>The list of sections cannot be loaded</translation>
    </message>
    <message>
        <source>Список быстрых ссылок не может быть загружен</source>
        <translation>The list of quick links cannot be loaded</translation>
    </message>
    <message>
        <source>Невозможно менять имя файла схемы при открытой схеме</source>
        <translation>The scheme file name cannot change while the scheme is open</translation>
    </message>
    <message>
        <source>Печать схемы</source>
        <translation>Print the scheme</translation>
    </message>
    <message>
        <source>Что печатать ?</source>
        <translation>What to print?</translation>
    </message>
    <message>
        <source>Всю схему</source>
        <translation>The whole scheme</translation>
    </message>
    <message>
        <source>Выделенные объекты</source>
        <translation>Selected objects</translation>
    </message>
    <message>
        <source>Страницы</source>
        <translation>Pages</translation>
    </message>
    <message>
        <source>Текущая</source>
        <translation>Current</translation>
    </message>
    <message>
        <source>Всего к печати</source>
        <translation>To print</translation>
    </message>
    <message>
        <source>Масштаб %</source>
        <translation>Zoom %</translation>
    </message>
    <message>
        <source>Масштаб|Изменение масштаба печати фрагмента</source>
        <translation>Zoom|Changes the print zoom</translation>
    </message>
    <message>
        <source>Автозапрещение|Автоматическое запрещение пустых страниц</source>
        <translation>Auto exclusion|Leaves out the empty pages</translation>
    </message>
    <message>
        <source>Цветная печать</source>
        <translation>Colour print</translation>
    </message>
    <message>
        <source>Увеличить толщину линий </source>
        <translation>Thicken the lines </translation>
    </message>
    <message>
        <source>фрагментов</source>
        <translation>fragments</translation>
    </message>
    <message>
        <source>Печать схемы       </source>
        <translation>Print the scheme       </translation>
    </message>
    <message>
        <source>Печатать все|Печать всех разрешенных страниц</source>
        <translation>Print all|Prints every page that is not left out</translation>
    </message>
    <message>
        <source>Печать страницы</source>
        <translation>Print the page</translation>
    </message>
    <message>
        <source>Печать текущей|Печать текущей страницы</source>
        <translation>Print current|Prints the current page</translation>
    </message>
    <message>
        <source>Отказ от печати</source>
        <translation>Cancel printing</translation>
    </message>
    <message>
        <source>Отказ|Отмена печати</source>
        <translation>Cancel|Cancels printing</translation>
    </message>
    <message>
        <source>Печать...</source>
        <translation>Printing...</translation>
    </message>
    <message>
        <source>Страница</source>
        <translation>Page</translation>
    </message>
    <message>
        <source>из</source>
        <translation>of</translation>
    </message>
    <message>
        <source>Прервать печать</source>
        <translation>Stop printing</translation>
    </message>
    <message>
        <source>Прервать печать ?</source>
        <translation>Stop printing?</translation>
    </message>
    <message>
        <source>Масштаб печати </source>
        <translation>Print zoom </translation>
    </message>
    <message>
        <source>% не допускается: схема не помещается на 500 x 50 страниц. Уменьшите масштаб</source>
        <translation>% is not allowed: the scheme does not fit on 500 x 50 pages. Reduce the zoom</translation>
    </message>
    <message>
        <source>% слишком мал для этого принтера. Увеличьте масштаб</source>
        <translation>% is too small for this printer. Increase the zoom</translation>
    </message>
    <message>
        <source>&apos; не является целым числом</source>
        <translation>&apos; is not a whole number</translation>
    </message>
    <message>
        <source>Размер страницы или разрешение принтера изменились. Проверьте разбивку схемы на страницы и повторите печать</source>
        <translation>The page size or the printer resolution has changed. Check how the scheme is split into pages and print again</translation>
    </message>
    <message>
        <source>Невозможно начать печать на выбранном принтере</source>
        <translation>Cannot start printing on the chosen printer</translation>
    </message>
    <message>
        <source>ВНИМАНИЕ! В библиотеке фрагментов нет фрагмента №</source>
        <translation>WARNING! The fragment library has no fragment No. </translation>
    </message>
    <message>
        <source>Файл фрагментов не найден </source>
        <translation>Fragment file not found </translation>
    </message>
    <message>
        <source>Введите новое имя файла фрагментов</source>
        <translation>Enter a new name for the fragment file</translation>
    </message>
    <message>
        <source>Не могу загрузить файл фрагментов </source>
        <translation>Cannot load the fragment file </translation>
    </message>
    <message>
        <source>Operation is invalid for current stream mode.</source>
        <translation>Operation is invalid for current stream mode.</translation>
    </message>
    <message>
        <source>Invalid acStream Format</source>
        <translation>Invalid acStream Format</translation>
    </message>
    <message>
        <source>Stream read error</source>
        <translation>Stream read error</translation>
    </message>
    <message>
        <source>Stream write error</source>
        <translation>Stream write error</translation>
    </message>
    <message>
        <source>Read beyond end of file</source>
        <translation>Read beyond end of file</translation>
    </message>
    <message>
        <source>Cannot open file</source>
        <translation>Cannot open file</translation>
    </message>
    <message>
        <source>Cannot read file</source>
        <translation>Cannot read file</translation>
    </message>
    <message>
        <source>Cannot create file</source>
        <translation>Cannot create file</translation>
    </message>
    <message>
        <source>No data to read</source>
        <translation>No data to read</translation>
    </message>
    <message>
        <source>Class </source>
        <translation>Class </translation>
    </message>
    <message>
        <source> not found</source>
        <translation> not found</translation>
    </message>
    <message>
        <source>fragment number </source>
        <translation>fragment number </translation>
    </message>
    <message>
        <source>list of </source>
        <translation>list of </translation>
    </message>
    <message>
        <source> items</source>
        <translation> items</translation>
    </message>
    <message>
        <source>string of </source>
        <translation>string of </translation>
    </message>
    <message>
        <source> bytes</source>
        <translation> bytes</translation>
    </message>
    <message>
        <source>class table of </source>
        <translation>class table of </translation>
    </message>
    <message>
        <source> entries</source>
        <translation> entries</translation>
    </message>
    <message>
        <source> outside the class table</source>
        <translation> outside the class table</translation>
    </message>
    <message>
        <source> has index </source>
        <translation> has index </translation>
    </message>
    <message>
        <source> where </source>
        <translation> where </translation>
    </message>
    <message>
        <source> was expected</source>
        <translation> was expected</translation>
    </message>
    <message>
        <source>font size out of range</source>
        <translation>font size out of range</translation>
    </message>
    <message>
        <source>Файл налаштувань </source>
        <translation>The settings file </translation>
    </message>
    <message>
        <source> не є звичайним файлом. Замініть його файлом option.ini.</source>
        <translation> is not a regular file. Replace it with an option.ini file.</translation>
    </message>
    <message>
        <source> завеликий (понад 1 МіБ). Перевірте його або відновіть з копії.</source>
        <translation> is too large (over 1 MiB). Check it or restore it from a copy.</translation>
    </message>
    <message>
        <source>Не можу прочитати файл налаштувань </source>
        <translation>Cannot read the settings file </translation>
    </message>
    <message>
        <source>. Дозвольте його читання цьому користувачу.</source>
        <translation>. Allow this user to read it.</translation>
    </message>
    <message>
        <source>. Перевірте диск і файл.</source>
        <translation>. Check the disk and the file.</translation>
    </message>
    <message>
        <source>остання папка </source>
        <translation>last folder </translation>
    </message>
    <message>
        <source>: немає option.ini, пропущено</source>
        <translation>: no option.ini, skipped</translation>
    </message>
    <message>
        <source>Оберіть папку встановлення Skorna (у ній лежать option.ini і session.ini)</source>
        <translation>Choose the Skorna installation folder (it holds option.ini and session.ini)</translation>
    </message>
    <message>
        <source>Папки </source>
        <translation>The folder </translation>
    </message>
    <message>
        <source> немає. Вкажіть папку встановлення (з option.ini і session.ini) у --dir або SKORNA_DIR.</source>
        <translation> does not exist. Give the installation folder (with option.ini and session.ini) in --dir or SKORNA_DIR.</translation>
    </message>
    <message>
        <source>У папці </source>
        <translation>The folder </translation>
    </message>
    <message>
        <source> немає файлу налаштувань option.ini. Вкажіть папку встановлення (з option.ini і session.ini) у --dir або SKORNA_DIR.</source>
        <translation> has no settings file option.ini. Give the installation folder (with option.ini and session.ini) in --dir or SKORNA_DIR.</translation>
    </message>
    <message>
        <source>Не можу прочитати конфігурацію псевдонімів: </source>
        <translation>Cannot read the alias configuration: </translation>
    </message>
    <message>
        <source>. Виправте файл session.ini або дозвольте його читання цьому користувачу.</source>
        <translation>. Correct session.ini or allow this user to read it.</translation>
    </message>
    <message>
        <source>Не можу відкрити таблиці довідників: </source>
        <translation>Cannot open the directory tables: </translation>
    </message>
    <message>
        <source>. Перевірте, що у session.ini псевдонім [skorna] має Path= до папки таблиць, а файли таблиць є й доступні для читання цьому користувачу.</source>
        <translation>. Check that the alias [skorna] in session.ini has Path= to the tables folder and that the table files are there and readable by this user.</translation>
    </message>
    <message>
        <source>Не можу відкрити таблиці: </source>
        <translation>Cannot open the tables: </translation>
    </message>
    <message>
        <source>. Перевірте, що файли таблиць є й доступні для читання цьому користувачу.</source>
        <translation>. Check that the table files are there and readable by this user.</translation>
    </message>
    <message>
        <source>Програма не може запуститися: </source>
        <translation>The program cannot start: </translation>
    </message>
    <message>
        <source>У </source>
        <translation>In </translation>
    </message>
    <message>
        <source> немає псевдоніма [skorna]. Додайте розділ [skorna] з рядком Path= (папка таблиць, можна відносно цього файлу).</source>
        <translation> there is no alias [skorna]. Add a section [skorna] with a line Path= (the tables folder, may be relative to this file).</translation>
    </message>
    <message>
        <source>Папки таблиць </source>
        <translation>The tables folder </translation>
    </message>
    <message>
        <source> (псевдонім skorna у </source>
        <translation> (alias skorna in </translation>
    </message>
    <message>
        <source>) немає. Виправте Path=.</source>
        <translation>) does not exist. Correct Path=.</translation>
    </message>
    <message>
        <source>Немає таблиці </source>
        <translation>There is no table </translation>
    </message>
    <message>
        <source>. Скопіюйте її в папку таблиць або виправте Path= у </source>
        <translation>. Copy it into the tables folder or correct Path= in </translation>
    </message>
    <message>
        <source>Таблиця </source>
        <translation>The table </translation>
    </message>
    <message>
        <source> недоступна для читання цьому користувачу. Дозвольте її читання (chmod a+r).</source>
        <translation> cannot be read by this user. Allow reading it (chmod a+r).</translation>
    </message>
    <message>
        <source>Псевдонім у </source>
        <translation>The alias in </translation>
    </message>
    <message>
        <source> вказує за межі папки встановлення </source>
        <translation> points outside the installation folder </translation>
    </message>
    <message>
        <source>Якщо це копія встановлення, її таблиці та зміни списків будуть у тій папці. Виправте Path= у session.ini (можна відносним шляхом, наприклад Path=data).</source>
        <translation>If this is a copy of the installation, its tables and list changes will be in that folder. Correct Path= in session.ini (a relative path will do, e.g. Path=data).</translation>
    </message>
    <message>
        <source>Папку встановлення не обрано. Запустіть skorna --dir ПАПКА (з option.ini і session.ini).</source>
        <translation>No installation folder was chosen. Start skorna --dir FOLDER (with option.ini and session.ini).</translation>
    </message>
    <message>
        <source>Не могу прочитать состояния оборудования </source>
        <translation>Cannot read the equipment states </translation>
    </message>
    <message>
        <source>NPO.DB круга </source>
        <translation>NPO.DB of circuit </translation>
    </message>
    <message>
        <source>На схеме состояния на </source>
        <translation>The scheme shows the states as of </translation>
    </message>
    <message>
        <source>the file does not exist</source>
        <translation>the file does not exist</translation>
    </message>
    <message>
        <source>the file kept changing while it was read</source>
        <translation>the file kept changing while it was read</translation>
    </message>
    <message>
        <source>: not an equipment-state table (it has no field </source>
        <translation>: not an equipment-state table (it has no field </translation>
    </message>
    <message>
        <source>; the fields are Kod, Num and Sost)</source>
        <translation>; the fields are Kod, Num and Sost)</translation>
    </message>
    <message>
        <source>the single-instance lock </source>
        <translation>the single-instance lock </translation>
    </message>
    <message>
        <source> cannot be opened (</source>
        <translation> cannot be opened (</translation>
    </message>
    <message>
        <source> cannot be taken (</source>
        <translation> cannot be taken (</translation>
    </message>
    <message>
        <source>it is not writable</source>
        <translation>it is not writable</translation>
    </message>
    <message>
        <source>Table </source>
        <translation>Table </translation>
    </message>
    <message>
        <source>cannot open the file</source>
        <translation>cannot open the file</translation>
    </message>
    <message>
        <source>cannot read the file size</source>
        <translation>cannot read the file size</translation>
    </message>
    <message>
        <source>the file is truncated or is not a Paradox table</source>
        <translation>the file is truncated or is not a Paradox table</translation>
    </message>
    <message>
        <source>cannot read the file header</source>
        <translation>cannot read the file header</translation>
    </message>
    <message>
        <source>cannot read the file</source>
        <translation>cannot read the file</translation>
    </message>
    <message>
        <source>the file is not a Paradox data table</source>
        <translation>the file is not a Paradox data table</translation>
    </message>
    <message>
        <source>the file header is damaged</source>
        <translation>the file header is damaged</translation>
    </message>
    <message>
        <source>the file is truncated</source>
        <translation>the file is truncated</translation>
    </message>
    <message>
        <source>the field list is damaged</source>
        <translation>the field list is damaged</translation>
    </message>
    <message>
        <source>the field list does not match the record size</source>
        <translation>the field list does not match the record size</translation>
    </message>
    <message>
        <source>the record count is damaged</source>
        <translation>the record count is damaged</translation>
    </message>
    <message>
        <source>wrong password (the table is protected)</source>
        <translation>wrong password (the table is protected)</translation>
    </message>
    <message>
        <source>the chain of data blocks is damaged</source>
        <translation>the chain of data blocks is damaged</translation>
    </message>
    <message>
        <source>a data block is damaged</source>
        <translation>a data block is damaged</translation>
    </message>
    <message>
        <source>the table file does not exist</source>
        <translation>the table file does not exist</translation>
    </message>
    <message>
        <source>the table file is not a regular file</source>
        <translation>the table file is not a regular file</translation>
    </message>
    <message>
        <source>the file is too large</source>
        <translation>the file is too large</translation>
    </message>
    <message>
        <source>the file is damaged: </source>
        <translation>the file is damaged: </translation>
    </message>
    <message>
        <source>cannot be read: </source>
        <translation>cannot be read: </translation>
    </message>
    <message>
        <source>record </source>
        <translation>record </translation>
    </message>
    <message>
        <source>cannot write beside the table</source>
        <translation>cannot write beside the table</translation>
    </message>
    <message>
        <source>cannot write </source>
        <translation>cannot write </translation>
    </message>
    <message>
        <source>cannot replace the table file: </source>
        <translation>cannot replace the table file: </translation>
    </message>
    <message>
        <source>cannot write the table file</source>
        <translation>cannot write the table file</translation>
    </message>
    <message>
        <source>cannot open the lock file </source>
        <translation>cannot open the lock file </translation>
    </message>
    <message>
        <source>cannot lock </source>
        <translation>cannot lock </translation>
    </message>
    <message>
        <source> is in use by another program</source>
        <translation> is in use by another program</translation>
    </message>
    <message>
        <source> (it holds </source>
        <translation> (it holds </translation>
    </message>
    <message>
        <source>key violation (the key exists already)</source>
        <translation>key violation (the key exists already)</translation>
    </message>
    <message>
        <source>the record was changed or deleted by another user</source>
        <translation>the record was changed or deleted by another user</translation>
    </message>
    <message>
        <source>no field named &apos;</source>
        <translation>no field named &apos;</translation>
    </message>
    <message>
        <source>bad filter &quot;</source>
        <translation>bad filter &quot;</translation>
    </message>
    <message>
        <source> at position </source>
        <translation> at position </translation>
    </message>
    <message>
        <source>the filter is too long</source>
        <translation>the filter is too long</translation>
    </message>
    <message>
        <source>Session configuration </source>
        <translation>Session configuration </translation>
    </message>
    <message>
        <source> is too large</source>
        <translation> is too large</translation>
    </message>
    <message>
        <source> cannot be read</source>
        <translation> cannot be read</translation>
    </message>
    <message>
        <source>: bad line </source>
        <translation>: bad line </translation>
    </message>
    <message>
        <source>: bad alias name on line </source>
        <translation>: bad alias name on line </translation>
    </message>
    <message>
        <source>Alias </source>
        <translation>Alias </translation>
    </message>
    <message>
        <source> does not exist</source>
        <translation> does not exist</translation>
    </message>
    <message>
        <source> already exists</source>
        <translation> already exists</translation>
    </message>
    <message>
        <source> has no directory</source>
        <translation> has no directory</translation>
    </message>
    <message>
        <source>: the path is not valid</source>
        <translation>: the path is not valid</translation>
    </message>
    <message>
        <source> cannot be written: </source>
        <translation> cannot be written: </translation>
    </message>
    <message>
        <source>the link </source>
        <translation>the link </translation>
    </message>
    <message>
        <source> leads nowhere</source>
        <translation> leads nowhere</translation>
    </message>
    <message>
        <source>pxlib could not be initialised</source>
        <translation>pxlib could not be initialised</translation>
    </message>
    <message>
        <source>Table without a name</source>
        <translation>Table without a name</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>No such file or directory</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>Permission denied</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>Operation not permitted</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>No space left on device</translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <translation>Disk quota exceeded</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>Read-only file system</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>Input/output error</translation>
    </message>
    <message>
        <source>Is a directory</source>
        <translation>Is a directory</translation>
    </message>
    <message>
        <source>Not a directory</source>
        <translation>Not a directory</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>File exists</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>Too many open files</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>File name too long</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>Too many levels of symbolic links</translation>
    </message>
    <message>
        <source>Resource temporarily unavailable</source>
        <translation>Resource temporarily unavailable</translation>
    </message>
    <message>
        <source>Device or resource busy</source>
        <translation>Device or resource busy</translation>
    </message>
    <message>
        <source>Text file busy</source>
        <translation>Text file busy</translation>
    </message>
    <message>
        <source>Broken pipe</source>
        <translation>Broken pipe</translation>
    </message>
    <message>
        <source>Cannot allocate memory</source>
        <translation>Cannot allocate memory</translation>
    </message>
    <message>
        <source>Invalid argument</source>
        <translation>Invalid argument</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>File too large</translation>
    </message>
    <message>
        <source>Файл схемы не найден: </source>
        <translation>Scheme file not found: </translation>
    </message>
    <message>
        <source>Cannot open table</source>
        <translation>Cannot open table</translation>
    </message>
    <message>
        <source>Cannot write </source>
        <translation>Cannot write </translation>
    </message>
    <message>
        <source>Object index </source>
        <translation>Object index </translation>
    </message>
    <message>
        <source> is outside the scheme (</source>
        <translation> is outside the scheme (</translation>
    </message>
    <message>
        <source> objects)</source>
        <translation> objects)</translation>
    </message>
    <message>
        <source>Nothing to print: no page of the grid shows an object</source>
        <translation>Nothing to print: no page of the grid shows an object</translation>
    </message>
    <message>
        <source>cannot write to standard output: </source>
        <translation>cannot write to standard output: </translation>
    </message>
    <message>
        <source> (see skorna-cli </source>
        <translation> (see skorna-cli </translation>
    </message>
    <message>
        <source>not a number for </source>
        <translation>not a number for </translation>
    </message>
    <message>
        <source>render needs -o OUT.png|OUT.svg|OUT.pdf</source>
        <translation>render needs -o OUT.png|OUT.svg|OUT.pdf</translation>
    </message>
    <message>
        <source>the output must end in .png, .svg or .pdf</source>
        <translation>the output must end in .png, .svg or .pdf</translation>
    </message>
    <message>
        <source>--size takes WxH</source>
        <translation>--size takes WxH</translation>
    </message>
    <message>
        <source>--size must be from 1x1 to 20000x20000</source>
        <translation>--size must be from 1x1 to 20000x20000</translation>
    </message>
    <message>
        <source>--zoom must be from 1 to 10000</source>
        <translation>--zoom must be from 1 to 10000</translation>
    </message>
    <message>
        <source>--shift goes with --zoom</source>
        <translation>--shift goes with --zoom</translation>
    </message>
    <message>
        <source>print needs -o OUT.pdf</source>
        <translation>print needs -o OUT.pdf</translation>
    </message>
    <message>
        <source>--zoom must be from 1 to 1000 for print</source>
        <translation>--zoom must be from 1 to 1000 for print</translation>
    </message>
    <message>
        <source>give either --stations or --substations</source>
        <translation>give either --stations or --substations</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>no command given</translation>
    </message>
    <message>
        <source>unexpected argument &apos;</source>
        <translation>unexpected argument &apos;</translation>
    </message>
    <message>
        <source>&apos; after </source>
        <translation>&apos; after </translation>
    </message>
    <message>
        <source>unknown option &apos;</source>
        <translation>unknown option &apos;</translation>
    </message>
    <message>
        <source>unknown command &apos;</source>
        <translation>unknown command &apos;</translation>
    </message>
    <message>
        <source>option </source>
        <translation>option </translation>
    </message>
    <message>
        <source> does not belong to this command</source>
        <translation> does not belong to this command</translation>
    </message>
    <message>
        <source> takes no value</source>
        <translation> takes no value</translation>
    </message>
    <message>
        <source> takes </source>
        <translation> takes </translation>
    </message>
    <message>
        <source> needs </source>
        <translation> needs </translation>
    </message>
    <message>
        <source>problem: </source>
        <translation>problem: </translation>
    </message>
    <message>
        <source>ok: </source>
        <translation>ok: </translation>
    </message>
    <message>
        <source> problem(s) found; </source>
        <translation> problem(s) found; </translation>
    </message>
    <message>
        <source> tables, </source>
        <translation> tables, </translation>
    </message>
    <message>
        <source> circuits, </source>
        <translation> circuits, </translation>
    </message>
    <message>
        <source> schemes, </source>
        <translation> schemes, </translation>
    </message>
    <message>
        <source> list rows checked</source>
        <translation> list rows checked</translation>
    </message>
    <message>
        <source>no such directory: </source>
        <translation>no such directory: </translation>
    </message>
    <message>
        <source>settings file missing: </source>
        <translation>settings file missing: </translation>
    </message>
    <message>
        <source>settings file cannot be used: </source>
        <translation>settings file cannot be used: </translation>
    </message>
    <message>
        <source>session configuration missing: </source>
        <translation>session configuration missing: </translation>
    </message>
    <message>
        <source>alias skorna is not configured in </source>
        <translation>alias skorna is not configured in </translation>
    </message>
    <message>
        <source>table cannot be opened: </source>
        <translation>table cannot be opened: </translation>
    </message>
    <message>
        <source>circuit </source>
        <translation>circuit </translation>
    </message>
    <message>
        <source>scheme </source>
        <translation>scheme </translation>
    </message>
    <message>
        <source>: cannot be loaded</source>
        <translation>: cannot be loaded</translation>
    </message>
    <message>
        <source>the check stopped early: </source>
        <translation>the check stopped early: </translation>
    </message>
    <message>
        <source>the configured district has no circuits in PKr.DB</source>
        <translation>the configured district has no circuits in PKr.DB</translation>
    </message>
    <message>
        <source>no such installation directory: </source>
        <translation>no such installation directory: </translation>
    </message>
    <message>
        <source>the station list</source>
        <translation>the station list</translation>
    </message>
    <message>
        <source>the substation and switchgear lists</source>
        <translation>the substation and switchgear lists</translation>
    </message>
    <message>
        <source> was not changed</source>
        <translation> was not changed</translation>
    </message>
    <message>
        <source> was written (</source>
        <translation> was written (</translation>
    </message>
    <message>
        <source> rows), with the problems above</source>
        <translation> rows), with the problems above</translation>
    </message>
    <message>
        <source>circuits </source>
        <translation>circuits </translation>
    </message>
    <message>
        <source> of </source>
        <translation> of </translation>
    </message>
    <message>
        <source>Directory </source>
        <translation>Directory </translation>
    </message>
    <message>
        <source> already holds an installation; use --force to overwrite it</source>
        <translation> already holds an installation; use --force to overwrite it</translation>
    </message>
    <message>
        <source>Building the lists failed: </source>
        <translation>Building the lists failed: </translation>
    </message>
    <message>
        <source>Адаптація</source>
        <translation>Adaptation</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Вихід</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Настройка, справочная информация</source>
        <translation>Settings and reference data</translation>
    </message>
    <message>
        <source>Код залізн.</source>
        <translation>Railway code</translation>
    </message>
    <message>
        <source>Найменування залізниці</source>
        <translation>Railway name</translation>
    </message>
    <message>
        <source>№ з.п.</source>
        <translation>No.</translation>
    </message>
    <message>
        <source>Наймену- вання</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Повне найменування</source>
        <translation>Full name</translation>
    </message>
    <message>
        <source>Код кола</source>
        <translation>Circuit code</translation>
    </message>
    <message>
        <source>Найменування кола</source>
        <translation>Circuit name</translation>
    </message>
    <message>
        <source>Зафіксувати</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Перелік залізниць</source>
        <translation>Railways</translation>
    </message>
    <message>
        <source>Перелік дистанцій</source>
        <translation>Districts</translation>
    </message>
    <message>
        <source>Перелік енергодиспетчерських кіл</source>
        <translation>Power dispatch circuits</translation>
    </message>
    <message>
        <source>Залізниця</source>
        <translation>Railway</translation>
    </message>
    <message>
        <source>Дистанція</source>
        <translation>District</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>Перегляд електричних схем </source>
        <translation>Electrical schemes </translation>
    </message>
    <message>
        <source>Схема секціювання</source>
        <translation>Sectioning scheme</translation>
    </message>
    <message>
        <source>Схеми ЕЧЕ</source>
        <translation>Substation schemes</translation>
    </message>
    <message>
        <source>Схеми АБ, ПЕ (ДПР)</source>
        <translation>Block and line schemes (DPR)</translation>
    </message>
    <message>
        <source>Схеми зовнішнього електропостачання</source>
        <translation>External power supply schemes</translation>
    </message>
    <message>
        <source>Коло</source>
        <translation>Circuit</translation>
    </message>
    <message>
        <source>Станції</source>
        <translation>Stations</translation>
    </message>
    <message>
        <source>Підстанції</source>
        <translation>Substations</translation>
    </message>
    <message>
        <source>РУ</source>
        <translation>Switchgear</translation>
    </message>
    <message>
        <source>Використовувати тільки при зміні переліку станцій</source>
        <translation>Use only when the station list changes</translation>
    </message>
    <message>
        <source>Оновити станції</source>
        <translation>Update stations</translation>
    </message>
    <message>
        <source>Оновити ЕЧЕ</source>
        <translation>Update substations</translation>
    </message>
    <message>
        <source>Використовувати при зміні переліку дистацій або енергодиспетчерських кіл</source>
        <translation>Use when the list of districts or power dispatch circuits changes</translation>
    </message>
    <message>
        <source>Увеличить масштаб</source>
        <translation>Zoom in</translation>
    </message>
    <message>
        <source>Текущий масштаб</source>
        <translation>Current zoom</translation>
    </message>
    <message>
        <source>Уменьшить масштаб</source>
        <translation>Zoom out</translation>
    </message>
    <message>
        <source>Вся схема у вікні (Ctrl+1)</source>
        <translation>Whole scheme in the window (Ctrl+1)</translation>
    </message>
    <message>
        <source>Друк</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>Друк (Ctrl+P)</source>
        <translation>Print (Ctrl+P)</translation>
    </message>
    <message>
        <source>Зберегти як…</source>
        <translation>Save as…</translation>
    </message>
    <message>
        <source>Зберегти зображення схеми: PNG, SVG або PDF</source>
        <translation>Save a picture of the scheme: PNG, SVG or PDF</translation>
    </message>
    <message>
        <source>Видиму частину…</source>
        <translation>The visible part…</translation>
    </message>
    <message>
        <source>Всю схему…</source>
        <translation>The whole scheme…</translation>
    </message>
    <message>
        <source>Позначення, номер, код або текст</source>
        <translation>Label, number, code or text</translation>
    </message>
    <message>
        <source>Попередній (Shift+F3)</source>
        <translation>Previous (Shift+F3)</translation>
    </message>
    <message>
        <source>Наступний (Enter, F3)</source>
        <translation>Next (Enter, F3)</translation>
    </message>
    <message>
        <source>Закрити (Esc)</source>
        <translation>Close (Esc)</translation>
    </message>
    <message>
        <source>Пошук:</source>
        <translation>Find:</translation>
    </message>
    <message>
        <source>Зв&apos;язана мережа: %1 об&apos;єкт(ів)</source>
        <translation>Connected network: %1 object(s)</translation>
    </message>
    <message>
        <source>Зберегти зображення схеми</source>
        <translation>Save a picture of the scheme</translation>
    </message>
    <message>
        <source>Оновлення переліків…</source>
        <translation>Updating the lists…</translation>
    </message>
    <message>
        <source>%1 з %2</source>
        <translation>%1 of %2</translation>
    </message>
    <message>
        <source>railway NDor=</source>
        <translation>railway NDor=</translation>
    </message>
    <message>
        <source> of option.ini is not in Pdor.DB</source>
        <translation> of option.ini is not in Pdor.DB</translation>
    </message>
    <message>
        <source>district NDist=</source>
        <translation>district NDist=</translation>
    </message>
    <message>
        <source> of option.ini is not in Pdist.DB</source>
        <translation> of option.ini is not in Pdist.DB</translation>
    </message>
    <message>
        <source>alias </source>
        <translation>alias </translation>
    </message>
    <message>
        <source> points outside the installation </source>
        <translation> points outside the installation </translation>
    </message>
    <message>
        <source> (set Path= in </source>
        <translation> (set Path= in </translation>
    </message>
    <message>
        <source>, relative paths are taken from its folder)</source>
        <translation>, relative paths are taken from its folder)</translation>
    </message>
    <message>
        <source>: scheme directory vesk</source>
        <translation>: scheme directory vesk</translation>
    </message>
    <message>
        <source>: equipment states NPO.DB missing in vesk</source>
        <translation>: equipment states NPO.DB missing in vesk</translation>
    </message>
    <message>
        <source>: sectioning scheme </source>
        <translation>: sectioning scheme </translation>
    </message>
    <message>
        <source>station </source>
        <translation>station </translation>
    </message>
    <message>
        <source> (circuit </source>
        <translation> (circuit </translation>
    </message>
    <message>
        <source>): line scheme sa</source>
        <translation>): line scheme sa</translation>
    </message>
    <message>
        <source>): scheme </source>
        <translation>): scheme </translation>
    </message>
    <message>
        <source> missing</source>
        <translation> missing</translation>
    </message>
    <message>
        <source>: device </source>
        <translation>: device </translation>
    </message>
    <message>
        <source> has no detail scheme </source>
        <translation> has no detail scheme </translation>
    </message>
    <message>
        <source>substation </source>
        <translation>substation </translation>
    </message>
    <message>
        <source> (it belongs to another user; remove it)</source>
        <translation> (it belongs to another user; remove it)</translation>
    </message>
    <message>
        <source>: the lock file </source>
        <translation>: the lock file </translation>
    </message>
    <message>
        <source> is not a regular file; remove it</source>
        <translation> is not a regular file; remove it</translation>
    </message>
    <message>
        <source>: another user or window keeps the table locked for writing</source>
        <translation>: another user or window keeps the table locked for writing</translation>
    </message>
    <message>
        <source>: the folder </source>
        <translation>: the folder </translation>
    </message>
    <message>
        <source> may not be written by this user (a read-only installation); nothing was changed</source>
        <translation> may not be written by this user (a read-only installation); nothing was changed</translation>
    </message>
    <message>
        <source>: the table is in exclusive use or being written by another user or window</source>
        <translation>: the table is in exclusive use or being written by another user or window</translation>
    </message>
    <message>
        <source>the circuit&apos;s directory is not known</source>
        <translation>the circuit&apos;s directory is not known</translation>
    </message>
    <message>
        <source>&apos; in field </source>
        <translation>&apos; in field </translation>
    </message>
    <message>
        <source> is not a valid integer</source>
        <translation> is not a valid integer</translation>
    </message>
    <message>
        <source>&apos; is not a valid value for field </source>
        <translation>&apos; is not a valid value for field </translation>
    </message>
    <message>
        <source> is numbered by the table</source>
        <translation> is numbered by the table</translation>
    </message>
    <message>
        <source>field </source>
        <translation>field </translation>
    </message>
    <message>
        <source>: there is no record to delete</source>
        <translation>: there is no record to delete</translation>
    </message>
    <message>
        <source>: there is no record to edit</source>
        <translation>: there is no record to edit</translation>
    </message>
    <message>
        <source>: a record is being edited already</source>
        <translation>: a record is being edited already</translation>
    </message>
    <message>
        <source>Диск заповнено: не вдалося записати файл </source>
        <translation>The disk is full: could not write the file </translation>
    </message>
    <message>
        <source>Файлова система доступна лише для читання: не вдалося записати файл </source>
        <translation>The file system is read-only: could not write the file </translation>
    </message>
    <message>
        <source>Немає дозволу на запис: не вдалося записати файл </source>
        <translation>No permission to write: could not write the file </translation>
    </message>
    <message>
        <source>Не вдалося записати файл </source>
        <translation>Could not write the file </translation>
    </message>
    <message>
        <source>. Попередній вміст файлу збережено.</source>
        <translation>. The file&apos;s previous contents are kept.</translation>
    </message>
    <message>
        <source>: немає розділу [main] з ключами NDor і NDist</source>
        <translation>: there is no section [main] with the keys NDor and NDist</translation>
    </message>
    <message>
        <source>: залізниці з номером NDor=</source>
        <translation>: the railway number NDor=</translation>
    </message>
    <message>
        <source>: дистанції з номером NDist=</source>
        <translation>: the district number NDist=</translation>
    </message>
    <message>
        <source> немає в таблиці Pdor.DB</source>
        <translation> is not in the table Pdor.DB</translation>
    </message>
    <message>
        <source> немає в таблиці Pdist.DB</source>
        <translation> is not in the table Pdist.DB</translation>
    </message>
    <message>
        <source>. Перелік не оновлено. Виберіть залізницю і дистанцію у вікні «Адаптація» (кнопка «Зафіксувати»).</source>
        <translation>. The list was not updated. Choose the railway and the district in the window “Adaptation” (button “Fix”).</translation>
    </message>
    <message>
        <source>Перелік станцій оновлено: записано рядків: </source>
        <translation>The station list was updated: rows written: </translation>
    </message>
    <message>
        <source>Перелік підстанцій оновлено: записано рядків: </source>
        <translation>The substation list was updated: rows written: </translation>
    </message>
    <message>
        <source>, розподільчих пристроїв: </source>
        <translation>, switchgears: </translation>
    </message>
    <message>
        <source>Дозволити програмі змінювати таблиці в тій папці під час цього запуску? Якщо ні, зміни списків буде відхилено.</source>
        <translation>Allow the program to change the tables in that folder during this run? If not, changes to the lists will be refused.</translation>
    </message>
    <message>
        <source>Таблиця лежить за межами папки встановлення, а зміни там не дозволено: нічого не змінено. </source>
        <translation>The table lies outside the installation folder and changes there are not allowed: nothing was changed. </translation>
    </message>
    <message>
        <source>Не заповнено поле «</source>
        <translation>The field “</translation>
    </message>
    <message>
        <source>»: запис не збережено. Заповніть його або натисніть Esc.</source>
        <translation>” is empty: the record was not saved. Fill it in or press Esc.</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>the disk is full</translation>
    </message>
    <message>
        <source>the file system is read-only</source>
        <translation>the file system is read-only</translation>
    </message>
    <message>
        <source>this user may not write there (permission denied)</source>
        <translation>this user may not write there (permission denied)</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>unknown error</translation>
    </message>
    <message>
        <source>; the file was not changed</source>
        <translation>; the file was not changed</translation>
    </message>
    <message>
        <source>the link leads nowhere</source>
        <translation>the link leads nowhere</translation>
    </message>
    <message>
        <source>written after it was closed</source>
        <translation>written after it was closed</translation>
    </message>
    <message>
        <source>the table was written but its primary index </source>
        <translation>the table was written but its primary index </translation>
    </message>
    <message>
        <source> could not be replaced: </source>
        <translation> could not be replaced: </translation>
    </message>
    <message>
        <source> lies outside the installation </source>
        <translation> lies outside the installation </translation>
    </message>
    <message>
        <source>; it is not written unless that is allowed (skorna-cli: --allow-outside)</source>
        <translation>; it is not written unless that is allowed (skorna-cli: --allow-outside)</translation>
    </message>
    <message>
        <source>: an interrupted commit in </source>
        <translation>: an interrupted commit in </translation>
    </message>
    <message>
        <source> waits to be completed by a user who may write there (</source>
        <translation> waits to be completed by a user who may write there (</translation>
    </message>
    <message>
        <source>: an earlier interrupted commit in </source>
        <translation>: an earlier interrupted commit in </translation>
    </message>
    <message>
        <source> cannot be completed; nothing was changed</source>
        <translation> cannot be completed; nothing was changed</translation>
    </message>
    <message>
        <source>&apos; is not a valid integer value</source>
        <translation>&apos; is not a valid integer value</translation>
    </message>
    <message>
        <source>the alias </source>
        <translation>the alias </translation>
    </message>
    <message>
        <source> in </source>
        <translation> in </translation>
    </message>
    <message>
        <source>; give --allow-outside to write there</source>
        <translation>; give --allow-outside to write there</translation>
    </message>
    <message>
        <source>the station list was written: </source>
        <translation>the station list was written: </translation>
    </message>
    <message>
        <source> rows (PstAllDist.DB)</source>
        <translation> rows (PstAllDist.DB)</translation>
    </message>
    <message>
        <source>the substation list was written: </source>
        <translation>the substation list was written: </translation>
    </message>
    <message>
        <source> rows (PodsAllDist.DB); the switchgear list: </source>
        <translation> rows (PodsAllDist.DB); the switchgear list: </translation>
    </message>
    <message>
        <source> rows (RUAllDist.DB)</source>
        <translation> rows (RUAllDist.DB)</translation>
    </message>
    <message>
        <source>, with the problems above</source>
        <translation>, with the problems above</translation>
    </message>
    <message>
        <source> already holds an installation</source>
        <translation> already holds an installation</translation>
    </message>
    <message>
        <source> is not empty</source>
        <translation> is not empty</translation>
    </message>
    <message>
        <source>; use --force to overwrite it</source>
        <translation>; use --force to overwrite it</translation>
    </message>
    <message>
        <source> exists already; give --force to overwrite it</source>
        <translation> exists already; give --force to overwrite it</translation>
    </message>
    <message>
        <source>; every state is shown undetermined</source>
        <translation>; every state is shown undetermined</translation>
    </message>
    <message>
        <source>the scheme&apos;s fragment library is missing or unreadable: give one with --fragments LIB</source>
        <translation>the scheme&apos;s fragment library is missing or unreadable: give one with --fragments LIB</translation>
    </message>
    <message>
        <source>Cannot draw </source>
        <translation>Cannot draw </translation>
    </message>
    <message>
        <source>the substation and switchgear lists are half replaced: a rebuild stopped between their renames (</source>
        <translation>the substation and switchgear lists are half replaced: a rebuild stopped between their renames (</translation>
    </message>
    <message>
        <source>); the viewer&apos;s next start or skorna-cli rebuild completes it</source>
        <translation>); the viewer&apos;s next start or skorna-cli rebuild completes it</translation>
    </message>
    <message>
        <source>PodsAllDist.DB and RUAllDist.DB do not belong to one rebuild (substations and switchgears name different control points); rebuild the substation list</source>
        <translation>PodsAllDist.DB and RUAllDist.DB do not belong to one rebuild (substations and switchgears name different control points); rebuild the substation list</translation>
    </message>
    <message>
        <source>the substation and switchgear lists cannot be compared: </source>
        <translation>the substation and switchgear lists cannot be compared: </translation>
    </message>
    <message>
        <source>no display: QT_QPA_PLATFORM is xcb but DISPLAY is not set, so the windows cannot be shown.</source>
        <translation>no display: QT_QPA_PLATFORM is xcb but DISPLAY is not set, so the windows cannot be shown.</translation>
    </message>
    <message>
        <source>no display: QT_QPA_PLATFORM is wayland but WAYLAND_DISPLAY is not set, so the windows cannot be shown.</source>
        <translation>no display: QT_QPA_PLATFORM is wayland but WAYLAND_DISPLAY is not set, so the windows cannot be shown.</translation>
    </message>
    <message>
        <source>no display: neither DISPLAY nor WAYLAND_DISPLAY is set, so the windows cannot be shown (run skorna in a desktop session, or use skorna-cli).</source>
        <translation>no display: neither DISPLAY nor WAYLAND_DISPLAY is set, so the windows cannot be shown (run skorna in a desktop session, or use skorna-cli).</translation>
    </message>
    <message>
        <source>немає (схеми відкрито як файли)</source>
        <translation>none (the schemes are open as files)</translation>
    </message>
    <message>
        <source>Перегляд електричних схем дистанції електропостачання.</source>
        <translation>Viewer of the electrical schemes of a power-supply district.</translation>
    </message>
    <message>
        <source>Ліцензія: </source>
        <translation>Licence: </translation>
    </message>
    <message>
        <source>, версія 3 або будь-яка пізніша (</source>
        <translation>, version 3 or any later version (</translation>
    </message>
    <message>
        <source>Програма постачається без жодних гарантій.</source>
        <translation>The program comes with no warranty.</translation>
    </message>
    <message>
        <source>Папка встановлення: </source>
        <translation>Installation folder: </translation>
    </message>
    <message>
        <source>Про програму</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Версія, ліцензія, папка встановлення (F1)</source>
        <translation>Version, licence, installation folder (F1)</translation>
    </message>
    <message>
        <source>; a second start cannot hand its files over</source>
        <translation>; a second start cannot hand its files over</translation>
    </message>
    <message>
        <source>Usage: </source>
        <translation>Usage: </translation>
    </message>
    <message>
        <source>Reads scheme files, fragment libraries and tables of a Skorna installation.
JSON goes to standard output (UTF-8). The exit status is 0 on success, 1 when the
command fails (the message goes to standard error) and 2 for a wrong command line.</source>
        <translation>Reads scheme files, fragment libraries and tables of a Skorna installation.
JSON goes to standard output (UTF-8). The exit status is 0 on success, 1 when the
command fails (the message goes to standard error) and 2 for a wrong command line.</translation>
    </message>
    <message>
        <source>Commands:</source>
        <translation>Commands:</translation>
    </message>
    <message>
        <source>Options (each command takes those its --help lists; --name=VALUE also works):</source>
        <translation>Options (each command takes those its --help lists; --name=VALUE also works):</translation>
    </message>
    <message>
        <source>show the help (of a command, after its name)</source>
        <translation>show the help (of a command, after its name)</translation>
    </message>
    <message>
        <source>show the version</source>
        <translation>show the version</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Options:</translation>
    </message>
    <message>
        <source>show this help</source>
        <translation>show this help</translation>
    </message>
    <message>
        <source>use this fragment library instead of the one the scheme names</source>
        <translation>use this fragment library instead of the one the scheme names</translation>
    </message>
    <message>
        <source>installation the scheme belongs to (default: SKORNA_DIR, then the one
the viewer used last, then the one the scheme lies in)</source>
        <translation>installation the scheme belongs to (default: SKORNA_DIR, then the one
the viewer used last, then the one the scheme lies in)</translation>
    </message>
    <message>
        <source>device states from this table</source>
        <translation>device states from this table</translation>
    </message>
    <message>
        <source>table password</source>
        <translation>table password</translation>
    </message>
    <message>
        <source>the file to write</source>
        <translation>the file to write</translation>
    </message>
    <message>
        <source>render: 1..10000, default: fit --size; print: 1..1000, default 100</source>
        <translation>render: 1..10000, default: fit --size; print: 1..1000, default 100</translation>
    </message>
    <message>
        <source>scheme point at the top-left corner (with --zoom)</source>
        <translation>scheme point at the top-left corner (with --zoom)</translation>
    </message>
    <message>
        <source>picture size in pixels (default 1600x1000)</source>
        <translation>picture size in pixels (default 1600x1000)</translation>
    </message>
    <message>
        <source>print in colour (default: black)</source>
        <translation>print in colour (default: black)</translation>
    </message>
    <message>
        <source>leave out the pages on which nothing is drawn</source>
        <translation>leave out the pages on which nothing is drawn</translation>
    </message>
    <message>
        <source>only the records that pass: (Kod=&apos;T&apos;)and(Num&gt;12)</source>
        <translation>only the records that pass: (Kod=&apos;T&apos;)and(Num&gt;12)</translation>
    </message>
    <message>
        <source>write over existing files</source>
        <translation>write over existing files</translation>
    </message>
    <message>
        <source>rebuild the station list</source>
        <translation>rebuild the station list</translation>
    </message>
    <message>
        <source>rebuild the substation and switchgear lists</source>
        <translation>rebuild the substation and switchgear lists</translation>
    </message>
    <message>
        <source>write tables that session.ini places outside DIR</source>
        <translation>write tables that session.ini places outside DIR</translation>
    </message>
    <message>
        <source>the scheme as the viewer loads it: header, objects, sections,
quick links and the messages shown on loading</source>
        <translation>the scheme as the viewer loads it: header, objects, sections,
quick links and the messages shown on loading</translation>
    </message>
    <message>
        <source>the fragments of a fragment library</source>
        <translation>the fragments of a fragment library</translation>
    </message>
    <message>
        <source>index of the object under the scheme point, or -1</source>
        <translation>index of the object under the scheme point, or -1</translation>
    </message>
    <message>
        <source>objects electrically connected to object INDEX</source>
        <translation>objects electrically connected to object INDEX</translation>
    </message>
    <message>
        <source>the objects the viewer&apos;s find bar finds for TEXT, in its order:
labels and texts containing it (any case), numbers and codes equal to it</source>
        <translation>the objects the viewer&apos;s find bar finds for TEXT, in its order:
labels and texts containing it (any case), numbers and codes equal to it</translation>
    </message>
    <message>
        <source>draws the scheme as the viewer shows it into -o OUT.png|OUT.svg|OUT.pdf</source>
        <translation>draws the scheme as the viewer shows it into -o OUT.png|OUT.svg|OUT.pdf</translation>
    </message>
    <message>
        <source>prints the scheme on the page grid of the print dialog into -o OUT.pdf,
every page onto an A4 page at 600 dpi, and lists the pages</source>
        <translation>prints the scheme on the page grid of the print dialog into -o OUT.pdf,
every page onto an A4 page at 600 dpi, and lists the pages</translation>
    </message>
    <message>
        <source>the fields and rows of a Paradox table</source>
        <translation>the fields and rows of a Paradox table</translation>
    </message>
    <message>
        <source>Texts are converted from the table&apos;s code page to UTF-8; numbers are JSON numbers and
empty fields are null. Filters compare fields with numbers or &apos;quoted texts&apos;, joined by
and/or.</source>
        <translation>Texts are converted from the table&apos;s code page to UTF-8; numbers are JSON numbers and
empty fields are null. Filters compare fields with numbers or &apos;quoted texts&apos;, joined by
and/or.</translation>
    </message>
    <message>
        <source>writes a small sample scheme (ss001.shm) and its library</source>
        <translation>writes a small sample scheme (ss001.shm) and its library</translation>
    </message>
    <message>
        <source>Existing files are not overwritten unless --force is given.</source>
        <translation>Existing files are not overwritten unless --force is given.</translation>
    </message>
    <message>
        <source>writes a complete demo installation for `skorna --dir DIR`</source>
        <translation>writes a complete demo installation for `skorna --dir DIR`</translation>
    </message>
    <message>
        <source>validates an installation: one line per problem, then a summary;
exit status 1 when anything is wrong</source>
        <translation>validates an installation: one line per problem, then a summary;
exit status 1 when anything is wrong</translation>
    </message>
    <message>
        <source>rebuilds the generated lists as the main window&apos;s buttons do
(--stations or --substations)</source>
        <translation>rebuilds the generated lists as the main window&apos;s buttons do
(--stations or --substations)</translation>
    </message>
    <message>
        <source>The window&apos;s messages go to standard error as they come, and so does the progress when it
is a terminal. The exit status is 1 when anything failed; the last line says whether the
list was written and how many rows each list got. option.ini must name a railway and a
district of the directory tables. Tables that session.ini places outside DIR are written
only with --allow-outside.</source>
        <translation>The window&apos;s messages go to standard error as they come, and so does the progress when it
is a terminal. The exit status is 1 when anything failed; the last line says whether the
list was written and how many rows each list got. option.ini must name a railway and a
district of the directory tables. Tables that session.ini places outside DIR are written
only with --allow-outside.</translation>
    </message>
    <message>
        <source> needs a value</source>
        <translation> needs a value</translation>
    </message>
    <message>
        <source> needs two values</source>
        <translation> needs two values</translation>
    </message>
    <message>
        <source> takes two values</source>
        <translation> takes two values</translation>
    </message>
    <message>
        <source>Serves the district&apos;s schemes with live equipment states to browsers, read-only.</source>
        <translation>Serves the district&apos;s schemes with live equipment states to browsers, read-only.</translation>
    </message>
    <message>
        <source>the installation (with option.ini and session.ini); nothing is written to it</source>
        <translation>the installation (with option.ini and session.ini); nothing is written to it</translation>
    </message>
    <message>
        <source>where to listen (default 127.0.0.1:8080)</source>
        <translation>where to listen (default 127.0.0.1:8080)</translation>
    </message>
    <message>
        <source>users allowed in: a file written by htpasswd -B (bcrypt)</source>
        <translation>users allowed in: a file written by htpasswd -B (bcrypt)</translation>
    </message>
    <message>
        <source>TLS certificate (PEM), with --key</source>
        <translation>TLS certificate (PEM), with --key</translation>
    </message>
    <message>
        <source>TLS private key (PEM)</source>
        <translation>TLS private key (PEM)</translation>
    </message>
    <message>
        <source>allow a non-loopback address without TLS and users (closed networks only)</source>
        <translation>allow a non-loopback address without TLS and users (closed networks only)</translation>
    </message>
    <message>
        <source>--dir is required</source>
        <translation>--dir is required</translation>
    </message>
    <message>
        <source>unknown argument </source>
        <translation>unknown argument </translation>
    </message>
    <message>
        <source>--listen takes ADDR:PORT</source>
        <translation>--listen takes ADDR:PORT</translation>
    </message>
    <message>
        <source>--listen takes ADDR:PORT with a numeric address, such as 127.0.0.1:8080 or [::1]:8080</source>
        <translation>--listen takes ADDR:PORT with a numeric address, such as 127.0.0.1:8080 or [::1]:8080</translation>
    </message>
    <message>
        <source>--cert and --key go together</source>
        <translation>--cert and --key go together</translation>
    </message>
    <message>
        <source>listening on </source>
        <translation>listening on </translation>
    </message>
    <message>
        <source> (not loopback) needs --users and --cert/--key, or --insecure on a closed network</source>
        <translation> (not loopback) needs --users and --cert/--key, or --insecure on a closed network</translation>
    </message>
    <message>
        <source>WARNING: --insecure: </source>
        <translation>WARNING: --insecure: </translation>
    </message>
    <message>
        <source> is served to the network without TLS and without users</source>
        <translation> is served to the network without TLS and without users</translation>
    </message>
    <message>
        <source> is served to the network without TLS</source>
        <translation> is served to the network without TLS</translation>
    </message>
    <message>
        <source> is served to the network without users</source>
        <translation> is served to the network without users</translation>
    </message>
    <message>
        <source>Viewer of the electrical schemes of a power-supply district.</source>
        <translation>Viewer of the electrical schemes of a power-supply district.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Show this help and exit.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Show the version and exit.</translation>
    </message>
    <message>
        <source>Installation directory (option.ini, session.ini, vesk&lt;circuit&gt; directories); by default SKORNA_DIR, then the one of the last start, then the directory of the program; else one is asked for.</source>
        <translation>Installation directory (option.ini, session.ini, vesk&lt;circuit&gt; directories); by default SKORNA_DIR, then the one of the last start, then the directory of the program; else one is asked for.</translation>
    </message>
    <message>
        <source>[Qt options]</source>
        <translation>[Qt options]</translation>
    </message>
    <message>
        <source>Each FILE.shm opens in a scheme window, with the installation it lies in, if any;
otherwise with the fragment library beside it and no equipment states. When the
viewer runs already, the files open in it.</source>
        <translation>Each FILE.shm opens in a scheme window, with the installation it lies in, if any;
otherwise with the fragment library beside it and no equipment states. When the
viewer runs already, the files open in it.</translation>
    </message>
    <message>
        <source>Qt&apos;s standard options are accepted too: -platform NAME, -style NAME, -reverse, ...
The database session&apos;s aliases are read from SKORNA_SESSION when it is set, otherwise
from session.ini in the installation directory.</source>
        <translation>Qt&apos;s standard options are accepted too: -platform NAME, -style NAME, -reverse, ...
The database session&apos;s aliases are read from SKORNA_SESSION when it is set, otherwise
from session.ini in the installation directory.</translation>
    </message>
    <message>
        <source>Unknown option &apos;</source>
        <translation>Unknown option &apos;</translation>
    </message>
    <message>
        <source>Unknown options: </source>
        <translation>Unknown options: </translation>
    </message>
    <message>
        <source>Missing value after &apos;</source>
        <translation>Missing value after &apos;</translation>
    </message>
    <message>
        <source>Unexpected value after &apos;</source>
        <translation>Unexpected value after &apos;</translation>
    </message>
    <message>
        <source>Try &apos;skorna --help&apos;.</source>
        <translation>Try &apos;skorna --help&apos;.</translation>
    </message>
    <message>
        <source>cannot read the certificate or the key: </source>
        <translation>cannot read the certificate or the key: </translation>
    </message>
    <message>
        <source>these are not a PEM certificate and its key: </source>
        <translation>these are not a PEM certificate and its key: </translation>
    </message>
    <message>
        <source>cannot listen on </source>
        <translation>cannot listen on </translation>
    </message>
    <message>
        <source>the address is already in use (is skorna-web running already?)</source>
        <translation>the address is already in use (is skorna-web running already?)</translation>
    </message>
    <message>
        <source>permission denied (ports below 1024 need privileges)</source>
        <translation>permission denied (ports below 1024 need privileges)</translation>
    </message>
    <message>
        <source>this machine has no such address</source>
        <translation>this machine has no such address</translation>
    </message>
    <message>
        <source>circuits served: </source>
        <translation>circuits served: </translation>
    </message>
    <message>
        <source>installation folder </source>
        <translation>installation folder </translation>
    </message>
    <message>
        <source>cannot read the users file </source>
        <translation>cannot read the users file </translation>
    </message>
    <message>
        <source>the users file is over 1 MB: </source>
        <translation>the users file is over 1 MB: </translation>
    </message>
    <message>
        <source>the users file names no user: </source>
        <translation>the users file names no user: </translation>
    </message>
    <message>
        <source>: not a bcrypt line (write the file with htpasswd -B)</source>
        <translation>: not a bcrypt line (write the file with htpasswd -B)</translation>
    </message>
</context>
</TS>
