<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="uk_UA">
<context>
    <name>skorna</name>
    <message>
        <source>Не могу обновить данные! Перезагрузите программу.</source>
        <translation>Не можу оновити дані! Перезапустіть програму.</translation>
    </message>
    <message>
        <source>Не могу открыть перечень станций (PST) круга </source>
        <translation>Не можу відкрити перелік станцій (PST) кола </translation>
    </message>
    <message>
        <source>Не могу открыть перечень КП (OBOZN) круга </source>
        <translation>Не можу відкрити перелік КП (OBOZN) кола </translation>
    </message>
    <message>
        <source>Не могу открыть перечень распред.устройств (RU) круга </source>
        <translation>Не можу відкрити перелік розподільчих пристроїв (RU) кола </translation>
    </message>
    <message>
        <source>Не могу открыть перечень КП(Obozn) круга </source>
        <translation>Не можу відкрити перелік КП (Obozn) кола </translation>
    </message>
    <message>
        <source> (остання дата корегування </source>
        <translation> (остання дата корегування </translation>
    </message>
    <message>
        <source>Ошибка при открытии схемы секционирования</source>
        <translation>Помилка під час відкриття схеми секціювання</translation>
    </message>
    <message>
        <source>Не вдалося зберегти зображення схеми</source>
        <translation>Не вдалося зберегти зображення схеми</translation>
    </message>
    <message>
        <source>Ця функція використовується при появі нового кола або при зміні переліку станцій на існуючому колі. Виконати оновлення?</source>
        <translation>Ця функція використовується при появі нового кола або при зміні переліку станцій на існуючому колі. Виконати оновлення?</translation>
    </message>
    <message>
        <source>Ця функція використовується при появі нового кола або при зміні переліку підстацій на існуючому колі. Виконати оновлення?</source>
        <translation>Ця функція використовується при появі нового кола або при зміні переліку підстацій на існуючому колі. Виконати оновлення?</translation>
    </message>
    <message>
        <source>Просмотр схем дистанции (версия: </source>
        <translation>Перегляд схем дистанції (версія: </translation>
    </message>
    <message>
        <source>Удалить запись?</source>
        <translation>Видалити запис?</translation>
    </message>
    <message>
        <source>Папка програми доступна лише для читання: зміни не збережено, нічого не змінено.</source>
        <translation>Папка програми доступна лише для читання: зміни не збережено, нічого не змінено.</translation>
    </message>
    <message>
        <source>Просмотрщик схем к/сети уже запущен!</source>
        <translation>Переглядач схем к/мережі вже запущено!</translation>
    </message>
    <message>
        <source>Файл неизвестного формата</source>
        <translation>Файл невідомого формату</translation>
    </message>
    <message>
        <source>Схема не может быть загружена</source>
        <translation>Схему неможливо завантажити</translation>
    </message>
    <message>
        <source>Список секций не может быть загружен</source>
        <translation>Список секцій неможливо завантажити</translation>
    </message>
    <message>
        <source>Список быстрых ссылок не может быть загружен</source>
        <translation>Список швидких посилань неможливо завантажити</translation>
    </message>
    <message>
        <source>Невозможно менять имя файла схемы при открытой схеме</source>
        <translation>Неможливо змінити ім&apos;я файлу схеми, поки схема відкрита</translation>
    </message>
    <message>
        <source>Печать схемы</source>
        <translation>Друк схеми</translation>
    </message>
    <message>
        <source>Что печатать ?</source>
        <translation>Що друкувати?</translation>
    </message>
    <message>
        <source>Всю схему</source>
        <translation>Всю схему</translation>
    </message>
    <message>
        <source>Выделенные объекты</source>
        <translation>Виділені об&apos;єкти</translation>
    </message>
    <message>
        <source>Страницы</source>
        <translation>Сторінки</translation>
    </message>
    <message>
        <source>Текущая</source>
        <translation>Поточна</translation>
    </message>
    <message>
        <source>Всего к печати</source>
        <translation>Усього до друку</translation>
    </message>
    <message>
        <source>Масштаб %</source>
        <translation>Масштаб %</translation>
    </message>
    <message>
        <source>Масштаб|Изменение масштаба печати фрагмента</source>
        <translation>Масштаб|Зміна масштабу друку фрагмента</translation>
    </message>
    <message>
        <source>Автозапрещение|Автоматическое запрещение пустых страниц</source>
        <translation>Автовимкнення|Автоматичне вимкнення порожніх сторінок</translation>
    </message>
    <message>
        <source>Цветная печать</source>
        <translation>Кольоровий друк</translation>
    </message>
    <message>
        <source>Увеличить толщину линий </source>
        <translation>Збільшити товщину ліній </translation>
    </message>
    <message>
        <source>фрагментов</source>
        <translation>фрагментів</translation>
    </message>
    <message>
        <source>Печать схемы       </source>
        <translation>Друк схеми       </translation>
    </message>
    <message>
        <source>Печатать все|Печать всех разрешенных страниц</source>
        <translation>Друкувати все|Друк усіх дозволених сторінок</translation>
    </message>
    <message>
        <source>Печать страницы</source>
        <translation>Друк сторінки</translation>
    </message>
    <message>
        <source>Печать текущей|Печать текущей страницы</source>
        <translation>Друк поточної|Друк поточної сторінки</translation>
    </message>
    <message>
        <source>Отказ от печати</source>
        <translation>Відмова від друку</translation>
    </message>
    <message>
        <source>Отказ|Отмена печати</source>
        <translation>Відмова|Скасування друку</translation>
    </message>
    <message>
        <source>Печать...</source>
        <translation>Друк...</translation>
    </message>
    <message>
        <source>Страница</source>
        <translation>Сторінка</translation>
    </message>
    <message>
        <source>из</source>
        <translation>з</translation>
    </message>
    <message>
        <source>Прервать печать</source>
        <translation>Перервати друк</translation>
    </message>
    <message>
        <source>Прервать печать ?</source>
        <translation>Перервати друк?</translation>
    </message>
    <message>
        <source>Масштаб печати </source>
        <translation>Масштаб друку </translation>
    </message>
    <message>
        <source>% не допускается: схема не помещается на 500 x 50 страниц. Уменьшите масштаб</source>
        <translation>% не допускається: схема не вміщується на 500 x 50 сторінок. Зменште масштаб</translation>
    </message>
    <message>
        <source>% слишком мал для этого принтера. Увеличьте масштаб</source>
        <translation>% замалий для цього принтера. Збільште масштаб</translation>
    </message>
    <message>
        <source>&apos; не является целым числом</source>
        <translation>&apos; не є цілим числом</translation>
    </message>
    <message>
        <source>Размер страницы или разрешение принтера изменились. Проверьте разбивку схемы на страницы и повторите печать</source>
        <translation>Розмір сторінки або роздільність принтера змінилися. Перевірте розбиття схеми на сторінки й повторіть друк</translation>
    </message>
    <message>
        <source>Невозможно начать печать на выбранном принтере</source>
        <translation>Неможливо почати друк на вибраному принтері</translation>
    </message>
    <message>
        <source>ВНИМАНИЕ! В библиотеке фрагментов нет фрагмента №</source>
        <translation>УВАГА! У бібліотеці фрагментів немає фрагмента №</translation>
    </message>
    <message>
        <source>Файл фрагментов не найден </source>
        <translation>Файл фрагментів не знайдено </translation>
    </message>
    <message>
        <source>Введите новое имя файла фрагментов</source>
        <translation>Введіть нове ім&apos;я файлу фрагментів</translation>
    </message>
    <message>
        <source>Не могу загрузить файл фрагментов </source>
        <translation>Не можу завантажити файл фрагментів </translation>
    </message>
    <message>
        <source>Operation is invalid for current stream mode.</source>
        <translation>Операція неприпустима для поточного режиму потоку.</translation>
    </message>
    <message>
        <source>Invalid acStream Format</source>
        <translation>Неправильний формат acStream</translation>
    </message>
    <message>
        <source>Stream read error</source>
        <translation>Помилка читання потоку</translation>
    </message>
    <message>
        <source>Stream write error</source>
        <translation>Помилка запису потоку</translation>
    </message>
    <message>
        <source>Read beyond end of file</source>
        <translation>Читання за кінцем файлу</translation>
    </message>
    <message>
        <source>Cannot open file</source>
        <translation>Не можу відкрити файл</translation>
    </message>
    <message>
        <source>Cannot read file</source>
        <translation>Не можу прочитати файл</translation>
    </message>
    <message>
        <source>Cannot create file</source>
        <translation>Не можу створити файл</translation>
    </message>
    <message>
        <source>No data to read</source>
        <translation>Немає даних для читання</translation>
    </message>
    <message>
        <source>Class </source>
        <translation>Клас </translation>
    </message>
    <message>
        <source> not found</source>
        <translation> не знайдено</translation>
    </message>
    <message>
        <source>fragment number </source>
        <translation>номер фрагмента </translation>
    </message>
    <message>
        <source>list of </source>
        <translation>список з </translation>
    </message>
    <message>
        <source> items</source>
        <translation> елементів</translation>
    </message>
    <message>
        <source>string of </source>
        <translation>рядок з </translation>
    </message>
    <message>
        <source> bytes</source>
        <translation> байтів</translation>
    </message>
    <message>
        <source>class table of </source>
        <translation>таблиця класів з </translation>
    </message>
    <message>
        <source> entries</source>
        <translation> записів</translation>
    </message>
    <message>
        <source> outside the class table</source>
        <translation> поза таблицею класів</translation>
    </message>
    <message>
        <source> has index </source>
        <translation> має індекс </translation>
    </message>
    <message>
        <source> where </source>
        <translation> замість </translation>
    </message>
    <message>
        <source> was expected</source>
        <translation>, що очікувався</translation>
    </message>
    <message>
        <source>font size out of range</source>
        <translation>розмір шрифту поза межами</translation>
    </message>
    <message>
        <source>Файл налаштувань </source>
        <translation>Файл налаштувань </translation>
    </message>
    <message>
        <source> не є звичайним файлом. Замініть його файлом option.ini.</source>
        <translation> не є звичайним файлом. Замініть його файлом option.ini.</translation>
    </message>
    <message>
        <source> завеликий (понад 1 МіБ). Перевірте його або відновіть з копії.</source>
        <translation> завеликий (понад 1 МіБ). Перевірте його або відновіть з копії.</translation>
    </message>
    <message>
        <source>Не можу прочитати файл налаштувань </source>
        <translation>Не можу прочитати файл налаштувань </translation>
    </message>
    <message>
        <source>. Дозвольте його читання цьому користувачу.</source>
        <translation>. Дозвольте його читання цьому користувачу.</translation>
    </message>
    <message>
        <source>. Перевірте диск і файл.</source>
        <translation>. Перевірте диск і файл.</translation>
    </message>
    <message>
        <source>остання папка </source>
        <translation>остання папка </translation>
    </message>
    <message>
        <source>: немає option.ini, пропущено</source>
        <translation>: немає option.ini, пропущено</translation>
    </message>
    <message>
        <source>Оберіть папку встановлення Skorna (у ній лежать option.ini і session.ini)</source>
        <translation>Оберіть папку встановлення Skorna (у ній лежать option.ini і session.ini)</translation>
    </message>
    <message>
        <source>Папки </source>
        <translation>Папки </translation>
    </message>
    <message>
        <source> немає. Вкажіть папку встановлення (з option.ini і session.ini) у --dir або SKORNA_DIR.</source>
        <translation> немає. Вкажіть папку встановлення (з option.ini і session.ini) у --dir або SKORNA_DIR.</translation>
    </message>
    <message>
        <source>У папці </source>
        <translation>У папці </translation>
    </message>
    <message>
        <source> немає файлу налаштувань option.ini. Вкажіть папку встановлення (з option.ini і session.ini) у --dir або SKORNA_DIR.</source>
        <translation> немає файлу налаштувань option.ini. Вкажіть папку встановлення (з option.ini і session.ini) у --dir або SKORNA_DIR.</translation>
    </message>
    <message>
        <source>Не можу прочитати конфігурацію псевдонімів: </source>
        <translation>Не можу прочитати конфігурацію псевдонімів: </translation>
    </message>
    <message>
        <source>. Виправте файл session.ini або дозвольте його читання цьому користувачу.</source>
        <translation>. Виправте файл session.ini або дозвольте його читання цьому користувачу.</translation>
    </message>
    <message>
        <source>Не можу відкрити таблиці довідників: </source>
        <translation>Не можу відкрити таблиці довідників: </translation>
    </message>
    <message>
        <source>. Перевірте, що у session.ini псевдонім [skorna] має Path= до папки таблиць, а файли таблиць є й доступні для читання цьому користувачу.</source>
        <translation>. Перевірте, що у session.ini псевдонім [skorna] має Path= до папки таблиць, а файли таблиць є й доступні для читання цьому користувачу.</translation>
    </message>
    <message>
        <source>Не можу відкрити таблиці: </source>
        <translation>Не можу відкрити таблиці: </translation>
    </message>
    <message>
        <source>. Перевірте, що файли таблиць є й доступні для читання цьому користувачу.</source>
        <translation>. Перевірте, що файли таблиць є й доступні для читання цьому користувачу.</translation>
    </message>
    <message>
        <source>Програма не може запуститися: </source>
        <translation>Програма не може запуститися: </translation>
    </message>
    <message>
        <source>У </source>
        <translation>У </translation>
    </message>
    <message>
        <source> немає псевдоніма [skorna]. Додайте розділ [skorna] з рядком Path= (папка таблиць, можна відносно цього файлу).</source>
        <translation> немає псевдоніма [skorna]. Додайте розділ [skorna] з рядком Path= (папка таблиць, можна відносно цього файлу).</translation>
    </message>
    <message>
        <source>Папки таблиць </source>
        <translation>Папки таблиць </translation>
    </message>
    <message>
        <source> (псевдонім skorna у </source>
        <translation> (псевдонім skorna у </translation>
    </message>
    <message>
        <source>) немає. Виправте Path=.</source>
        <translation>) немає. Виправте Path=.</translation>
    </message>
    <message>
        <source>Немає таблиці </source>
        <translation>Немає таблиці </translation>
    </message>
    <message>
        <source>. Скопіюйте її в папку таблиць або виправте Path= у </source>
        <translation>. Скопіюйте її в папку таблиць або виправте Path= у </translation>
    </message>
    <message>
        <source>Таблиця </source>
        <translation>Таблиця </translation>
    </message>
    <message>
        <source> недоступна для читання цьому користувачу. Дозвольте її читання (chmod a+r).</source>
        <translation> недоступна для читання цьому користувачу. Дозвольте її читання (chmod a+r).</translation>
    </message>
    <message>
        <source>Псевдонім у </source>
        <translation>Псевдонім у </translation>
    </message>
    <message>
        <source> вказує за межі папки встановлення </source>
        <translation> вказує за межі папки встановлення </translation>
    </message>
    <message>
        <source>Якщо це копія встановлення, її таблиці та зміни списків будуть у тій папці. Виправте Path= у session.ini (можна відносним шляхом, наприклад Path=data).</source>
        <translation>Якщо це копія встановлення, її таблиці та зміни списків будуть у тій папці. Виправте Path= у session.ini (можна відносним шляхом, наприклад Path=data).</translation>
    </message>
    <message>
        <source>Папку встановлення не обрано. Запустіть skorna --dir ПАПКА (з option.ini і session.ini).</source>
        <translation>Папку встановлення не обрано. Запустіть skorna --dir ПАПКА (з option.ini і session.ini).</translation>
    </message>
    <message>
        <source>Не могу прочитать состояния оборудования </source>
        <translation>Не можу прочитати стани обладнання </translation>
    </message>
    <message>
        <source>NPO.DB круга </source>
        <translation>NPO.DB кола </translation>
    </message>
    <message>
        <source>На схеме состояния на </source>
        <translation>На схемі стани на </translation>
    </message>
    <message>
        <source>the file does not exist</source>
        <translation>файлу немає</translation>
    </message>
    <message>
        <source>the file kept changing while it was read</source>
        <translation>файл змінювався, поки його читали</translation>
    </message>
    <message>
        <source>: not an equipment-state table (it has no field </source>
        <translation>: це не таблиця станів обладнання (у ній немає поля </translation>
    </message>
    <message>
        <source>; the fields are Kod, Num and Sost)</source>
        <translation>; потрібні поля Kod, Num і Sost)</translation>
    </message>
    <message>
        <source>the single-instance lock </source>
        <translation>замок єдиного запуску </translation>
    </message>
    <message>
        <source> cannot be opened (</source>
        <translation> неможливо відкрити (</translation>
    </message>
    <message>
        <source> cannot be taken (</source>
        <translation> неможливо взяти (</translation>
    </message>
    <message>
        <source>it is not writable</source>
        <translation>у нього не можна писати</translation>
    </message>
    <message>
        <source>Table </source>
        <translation>Таблиця </translation>
    </message>
    <message>
        <source>cannot open the file</source>
        <translation>не можу відкрити файл</translation>
    </message>
    <message>
        <source>cannot read the file size</source>
        <translation>не можу прочитати розмір файлу</translation>
    </message>
    <message>
        <source>the file is truncated or is not a Paradox table</source>
        <translation>файл обрізаний або це не таблиця Paradox</translation>
    </message>
    <message>
        <source>cannot read the file header</source>
        <translation>не можу прочитати заголовок файлу</translation>
    </message>
    <message>
        <source>cannot read the file</source>
        <translation>не можу прочитати файл</translation>
    </message>
    <message>
        <source>the file is not a Paradox data table</source>
        <translation>файл не є таблицею даних Paradox</translation>
    </message>
    <message>
        <source>the file header is damaged</source>
        <translation>заголовок файлу пошкоджено</translation>
    </message>
    <message>
        <source>the file is truncated</source>
        <translation>файл обрізаний</translation>
    </message>
    <message>
        <source>the field list is damaged</source>
        <translation>перелік полів пошкоджено</translation>
    </message>
    <message>
        <source>the field list does not match the record size</source>
        <translation>перелік полів не відповідає розміру запису</translation>
    </message>
    <message>
        <source>the record count is damaged</source>
        <translation>кількість записів пошкоджено</translation>
    </message>
    <message>
        <source>wrong password (the table is protected)</source>
        <translation>неправильний пароль (таблицю захищено)</translation>
    </message>
    <message>
        <source>the chain of data blocks is damaged</source>
        <translation>ланцюжок блоків даних пошкоджено</translation>
    </message>
    <message>
        <source>a data block is damaged</source>
        <translation>блок даних пошкоджено</translation>
    </message>
    <message>
        <source>the table file does not exist</source>
        <translation>файлу таблиці немає</translation>
    </message>
    <message>
        <source>the table file is not a regular file</source>
        <translation>файл таблиці не є звичайним файлом</translation>
    </message>
    <message>
        <source>the file is too large</source>
        <translation>файл завеликий</translation>
    </message>
    <message>
        <source>the file is damaged: </source>
        <translation>файл пошкоджено: </translation>
    </message>
    <message>
        <source>cannot be read: </source>
        <translation>неможливо прочитати: </translation>
    </message>
    <message>
        <source>record </source>
        <translation>запис </translation>
    </message>
    <message>
        <source>cannot write beside the table</source>
        <translation>не можу писати поруч із таблицею</translation>
    </message>
    <message>
        <source>cannot write </source>
        <translation>не можу записати </translation>
    </message>
    <message>
        <source>cannot replace the table file: </source>
        <translation>не можу замінити файл таблиці: </translation>
    </message>
    <message>
        <source>cannot write the table file</source>
        <translation>не можу записати файл таблиці</translation>
    </message>
    <message>
        <source>cannot open the lock file </source>
        <translation>не можу відкрити файл блокування </translation>
    </message>
    <message>
        <source>cannot lock </source>
        <translation>не можу заблокувати </translation>
    </message>
    <message>
        <source> is in use by another program</source>
        <translation> використовує інша програма</translation>
    </message>
    <message>
        <source> (it holds </source>
        <translation> (він тримає </translation>
    </message>
    <message>
        <source>key violation (the key exists already)</source>
        <translation>порушення ключа (такий ключ уже є)</translation>
    </message>
    <message>
        <source>the record was changed or deleted by another user</source>
        <translation>запис змінив або видалив інший користувач</translation>
    </message>
    <message>
        <source>no field named &apos;</source>
        <translation>немає поля &apos;</translation>
    </message>
    <message>
        <source>bad filter &quot;</source>
        <translation>неправильний фільтр &quot;</translation>
    </message>
    <message>
        <source> at position </source>
        <translation> у позиції </translation>
    </message>
    <message>
        <source>the filter is too long</source>
        <translation>фільтр задовгий</translation>
    </message>
    <message>
        <source>Session configuration </source>
        <translation>Конфігурація сеансу </translation>
    </message>
    <message>
        <source> is too large</source>
        <translation> завелика</translation>
    </message>
    <message>
        <source> cannot be read</source>
        <translation> неможливо прочитати</translation>
    </message>
    <message>
        <source>: bad line </source>
        <translation>: неправильний рядок </translation>
    </message>
    <message>
        <source>: bad alias name on line </source>
        <translation>: неправильна назва псевдоніма в рядку </translation>
    </message>
    <message>
        <source>Alias </source>
        <translation>Псевдонім </translation>
    </message>
    <message>
        <source> does not exist</source>
        <translation> не існує</translation>
    </message>
    <message>
        <source> already exists</source>
        <translation> вже існує</translation>
    </message>
    <message>
        <source> has no directory</source>
        <translation> не має папки</translation>
    </message>
    <message>
        <source>: the path is not valid</source>
        <translation>: неправильний шлях</translation>
    </message>
    <message>
        <source> cannot be written: </source>
        <translation> неможливо записати: </translation>
    </message>
    <message>
        <source>the link </source>
        <translation>посилання </translation>
    </message>
    <message>
        <source> leads nowhere</source>
        <translation> веде в нікуди</translation>
    </message>
    <message>
        <source>pxlib could not be initialised</source>
        <translation>не вдалося ініціалізувати pxlib</translation>
    </message>
    <message>
        <source>Table without a name</source>
        <translation>Таблиця без назви</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>файлу або папки немає</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>доступ заборонено</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>дію заборонено</translation>
    </message>
    <message>
        <source>No space left on device</source>
        <translation>на диску немає місця</translation>
    </message>
    <message>
        <source>Disk quota exceeded</source>
        <translation>перевищено дискову квоту</translation>
    </message>
    <message>
        <source>Read-only file system</source>
        <translation>файлова система лише для читання</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>помилка введення-виведення</translation>
    </message>
    <message>
        <source>Is a directory</source>
        <translation>це папка</translation>
    </message>
    <message>
        <source>Not a directory</source>
        <translation>це не папка</translation>
    </message>
    <message>
        <source>File exists</source>
        <translation>файл уже є</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>забагато відкритих файлів</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>задовга назва файлу</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>забагато рівнів символьних посилань</translation>
    </message>
    <message>
        <source>Resource temporarily unavailable</source>
        <translation>ресурс тимчасово недоступний</translation>
    </message>
    <message>
        <source>Device or resource busy</source>
        <translation>пристрій або ресурс зайнятий</translation>
    </message>
    <message>
        <source>Text file busy</source>
        <translation>файл зайнятий</translation>
    </message>
    <message>
        <source>Broken pipe</source>
        <translation>канал розірвано</translation>
    </message>
    <message>
        <source>Cannot allocate memory</source>
        <translation>бракує пам&apos;яті</translation>
    </message>
    <message>
        <source>Invalid argument</source>
        <translation>неправильний аргумент</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>файл завеликий</translation>
    </message>
    <message>
        <source>Файл схемы не найден: </source>
        <translation>Файл схеми не знайдено: </translation>
    </message>
    <message>
        <source>Cannot open table</source>
        <translation>Не можу відкрити таблицю</translation>
    </message>
    <message>
        <source>Cannot write </source>
        <translation>Не можу записати </translation>
    </message>
    <message>
        <source>Object index </source>
        <translation>Індекс об&apos;єкта </translation>
    </message>
    <message>
        <source> is outside the scheme (</source>
        <translation> поза схемою (</translation>
    </message>
    <message>
        <source> objects)</source>
        <translation> об&apos;єктів)</translation>
    </message>
    <message>
        <source>Nothing to print: no page of the grid shows an object</source>
        <translation>Нічого друкувати: жодна сторінка сітки не показує об&apos;єктів</translation>
    </message>
    <message>
        <source>cannot write to standard output: </source>
        <translation>не можу писати у стандартний вивід: </translation>
    </message>
    <message>
        <source> (see skorna-cli </source>
        <translation> (див. skorna-cli </translation>
    </message>
    <message>
        <source>not a number for </source>
        <translation>не число для </translation>
    </message>
    <message>
        <source>render needs -o OUT.png|OUT.svg|OUT.pdf</source>
        <translation>render потребує -o OUT.png|OUT.svg|OUT.pdf</translation>
    </message>
    <message>
        <source>the output must end in .png, .svg or .pdf</source>
        <translation>вихідний файл має закінчуватися на .png, .svg або .pdf</translation>
    </message>
    <message>
        <source>--size takes WxH</source>
        <translation>--size приймає WxH</translation>
    </message>
    <message>
        <source>--size must be from 1x1 to 20000x20000</source>
        <translation>--size має бути від 1x1 до 20000x20000</translation>
    </message>
    <message>
        <source>--zoom must be from 1 to 10000</source>
        <translation>--zoom має бути від 1 до 10000</translation>
    </message>
    <message>
        <source>--shift goes with --zoom</source>
        <translation>--shift вживається разом із --zoom</translation>
    </message>
    <message>
        <source>print needs -o OUT.pdf</source>
        <translation>print потребує -o OUT.pdf</translation>
    </message>
    <message>
        <source>--zoom must be from 1 to 1000 for print</source>
        <translation>--zoom для друку має бути від 1 до 1000</translation>
    </message>
    <message>
        <source>give either --stations or --substations</source>
        <translation>вкажіть або --stations, або --substations</translation>
    </message>
    <message>
        <source>no command given</source>
        <translation>команду не вказано</translation>
    </message>
    <message>
        <source>unexpected argument &apos;</source>
        <translation>зайвий аргумент &apos;</translation>
    </message>
    <message>
        <source>&apos; after </source>
        <translation>&apos; після </translation>
    </message>
    <message>
        <source>unknown option &apos;</source>
        <translation>невідомий параметр &apos;</translation>
    </message>
    <message>
        <source>unknown command &apos;</source>
        <translation>невідома команда &apos;</translation>
    </message>
    <message>
        <source>option </source>
        <translation>параметр </translation>
    </message>
    <message>
        <source> does not belong to this command</source>
        <translation> не належить до цієї команди</translation>
    </message>
    <message>
        <source> takes no value</source>
        <translation> не приймає значення</translation>
    </message>
    <message>
        <source> takes </source>
        <translation> приймає </translation>
    </message>
    <message>
        <source> needs </source>
        <translation> потребує </translation>
    </message>
    <message>
        <source>problem: </source>
        <translation>проблема: </translation>
    </message>
    <message>
        <source>ok: </source>
        <translation>гаразд: </translation>
    </message>
    <message>
        <source> problem(s) found; </source>
        <translation> проблем знайдено; </translation>
    </message>
    <message>
        <source> tables, </source>
        <translation> таблиць, </translation>
    </message>
    <message>
        <source> circuits, </source>
        <translation> кіл, </translation>
    </message>
    <message>
        <source> schemes, </source>
        <translation> схем, </translation>
    </message>
    <message>
        <source> list rows checked</source>
        <translation> рядків списків перевірено</translation>
    </message>
    <message>
        <source>no such directory: </source>
        <translation>немає папки: </translation>
    </message>
    <message>
        <source>settings file missing: </source>
        <translation>немає файлу налаштувань: </translation>
    </message>
    <message>
        <source>settings file cannot be used: </source>
        <translation>файл налаштувань неможливо використати: </translation>
    </message>
    <message>
        <source>session configuration missing: </source>
        <translation>немає конфігурації сеансу: </translation>
    </message>
    <message>
        <source>alias skorna is not configured in </source>
        <translation>псевдонім skorna не налаштовано в </translation>
    </message>
    <message>
        <source>table cannot be opened: </source>
        <translation>таблицю неможливо відкрити: </translation>
    </message>
    <message>
        <source>circuit </source>
        <translation>коло </translation>
    </message>
    <message>
        <source>scheme </source>
        <translation>схема </translation>
    </message>
    <message>
        <source>: cannot be loaded</source>
        <translation>: неможливо завантажити</translation>
    </message>
    <message>
        <source>the check stopped early: </source>
        <translation>перевірку перервано: </translation>
    </message>
    <message>
        <source>the configured district has no circuits in PKr.DB</source>
        <translation>налаштована дистанція не має кіл у PKr.DB</translation>
    </message>
    <message>
        <source>no such installation directory: </source>
        <translation>немає папки встановлення: </translation>
    </message>
    <message>
        <source>the station list</source>
        <translation>перелік станцій</translation>
    </message>
    <message>
        <source>the substation and switchgear lists</source>
        <translation>переліки підстанцій і розподільчих пристроїв</translation>
    </message>
    <message>
        <source> was not changed</source>
        <translation> не змінено</translation>
    </message>
    <message>
        <source> was written (</source>
        <translation> записано (</translation>
    </message>
    <message>
        <source> rows), with the problems above</source>
        <translation> рядків), з проблемами, наведеними вище</translation>
    </message>
    <message>
        <source>circuits </source>
        <translation>кола </translation>
    </message>
    <message>
        <source> of </source>
        <translation> з </translation>
    </message>
    <message>
        <source>Directory </source>
        <translation>Папка </translation>
    </message>
    <message>
        <source> already holds an installation; use --force to overwrite it</source>
        <translation> вже містить встановлення; --force запише поверх нього</translation>
    </message>
    <message>
        <source>Building the lists failed: </source>
        <translation>Не вдалося побудувати переліки: </translation>
    </message>
    <message>
        <source>Адаптація</source>
        <translation>Адаптація</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Вихід</translation>
    </message>
    <message>
        <source>Вихід</source>
        <translation>Вихід</translation>
    </message>
    <message>
        <source>Настройка, справочная информация</source>
        <translation>Налаштування, довідкова інформація</translation>
    </message>
    <message>
        <source>Код залізн.</source>
        <translation>Код залізн.</translation>
    </message>
    <message>
        <source>Найменування залізниці</source>
        <translation>Найменування залізниці</translation>
    </message>
    <message>
        <source>№ з.п.</source>
        <translation>№ з.п.</translation>
    </message>
    <message>
        <source>Наймену- вання</source>
        <translation>Наймену- вання</translation>
    </message>
    <message>
        <source>Повне найменування</source>
        <translation>Повне найменування</translation>
    </message>
    <message>
        <source>Код кола</source>
        <translation>Код кола</translation>
    </message>
    <message>
        <source>Найменування кола</source>
        <translation>Найменування кола</translation>
    </message>
    <message>
        <source>Зафіксувати</source>
        <translation>Зафіксувати</translation>
    </message>
    <message>
        <source>Перелік залізниць</source>
        <translation>Перелік залізниць</translation>
    </message>
    <message>
        <source>Перелік дистанцій</source>
        <translation>Перелік дистанцій</translation>
    </message>
    <message>
        <source>Перелік енергодиспетчерських кіл</source>
        <translation>Перелік енергодиспетчерських кіл</translation>
    </message>
    <message>
        <source>Залізниця</source>
        <translation>Залізниця</translation>
    </message>
    <message>
        <source>Дистанція</source>
        <translation>Дистанція</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Додати</translation>
    </message>
    <message>
        <source>Удалить</source>
        <translation>Видалити</translation>
    </message>
    <message>
        <source>Перегляд електричних схем </source>
        <translation>Перегляд електричних схем </translation>
    </message>
    <message>
        <source>Схема секціювання</source>
        <translation>Схема секціювання</translation>
    </message>
    <message>
        <source>Схеми ЕЧЕ</source>
        <translation>Схеми ЕЧЕ</translation>
    </message>
    <message>
        <source>Схеми АБ, ПЕ (ДПР)</source>
        <translation>Схеми АБ, ПЕ (ДПР)</translation>
    </message>
    <message>
        <source>Схеми зовнішнього електропостачання</source>
        <translation>Схеми зовнішнього електропостачання</translation>
    </message>
    <message>
        <source>Коло</source>
        <translation>Коло</translation>
    </message>
    <message>
        <source>Станції</source>
        <translation>Станції</translation>
    </message>
    <message>
        <source>Підстанції</source>
        <translation>Підстанції</translation>
    </message>
    <message>
        <source>РУ</source>
        <translation>РУ</translation>
    </message>
    <message>
        <source>Використовувати тільки при зміні переліку станцій</source>
        <translation>Використовувати тільки при зміні переліку станцій</translation>
    </message>
    <message>
        <source>Оновити станції</source>
        <translation>Оновити станції</translation>
    </message>
    <message>
        <source>Оновити ЕЧЕ</source>
        <translation>Оновити ЕЧЕ</translation>
    </message>
    <message>
        <source>Використовувати при зміні переліку дистацій або енергодиспетчерських кіл</source>
        <translation>Використовувати при зміні переліку дистацій або енергодиспетчерських кіл</translation>
    </message>
    <message>
        <source>Увеличить масштаб</source>
        <translation>Збільшити масштаб</translation>
    </message>
    <message>
        <source>Текущий масштаб</source>
        <translation>Поточний масштаб</translation>
    </message>
    <message>
        <source>Уменьшить масштаб</source>
        <translation>Зменшити масштаб</translation>
    </message>
    <message>
        <source>Вся схема у вікні (Ctrl+1)</source>
        <translation>Вся схема у вікні (Ctrl+1)</translation>
    </message>
    <message>
        <source>Друк</source>
        <translation>Друк</translation>
    </message>
    <message>
        <source>Друк (Ctrl+P)</source>
        <translation>Друк (Ctrl+P)</translation>
    </message>
    <message>
        <source>Зберегти як…</source>
        <translation>Зберегти як…</translation>
    </message>
    <message>
        <source>Зберегти зображення схеми: PNG, SVG або PDF</source>
        <translation>Зберегти зображення схеми: PNG, SVG або PDF</translation>
    </message>
    <message>
        <source>Видиму частину…</source>
        <translation>Видиму частину…</translation>
    </message>
    <message>
        <source>Всю схему…</source>
        <translation>Всю схему…</translation>
    </message>
    <message>
        <source>Позначення, номер, код або текст</source>
        <translation>Позначення, номер, код або текст</translation>
    </message>
    <message>
        <source>Попередній (Shift+F3)</source>
        <translation>Попередній (Shift+F3)</translation>
    </message>
    <message>
        <source>Наступний (Enter, F3)</source>
        <translation>Наступний (Enter, F3)</translation>
    </message>
    <message>
        <source>Закрити (Esc)</source>
        <translation>Закрити (Esc)</translation>
    </message>
    <message>
        <source>Пошук:</source>
        <translation>Пошук:</translation>
    </message>
    <message>
        <source>Зв&apos;язана мережа: %1 об&apos;єкт(ів)</source>
        <translation>Зв&apos;язана мережа: %1 об&apos;єкт(ів)</translation>
    </message>
    <message>
        <source>Зберегти зображення схеми</source>
        <translation>Зберегти зображення схеми</translation>
    </message>
    <message>
        <source>Оновлення переліків…</source>
        <translation>Оновлення переліків…</translation>
    </message>
    <message>
        <source>%1 з %2</source>
        <translation>%1 з %2</translation>
    </message>
    <message>
        <source>railway NDor=</source>
        <translation>залізниці NDor=</translation>
    </message>
    <message>
        <source> of option.ini is not in Pdor.DB</source>
        <translation> з option.ini немає в Pdor.DB</translation>
    </message>
    <message>
        <source>district NDist=</source>
        <translation>дистанції NDist=</translation>
    </message>
    <message>
        <source> of option.ini is not in Pdist.DB</source>
        <translation> з option.ini немає в Pdist.DB</translation>
    </message>
    <message>
        <source>alias </source>
        <translation>псевдонім </translation>
    </message>
    <message>
        <source> points outside the installation </source>
        <translation> вказує за межі встановлення </translation>
    </message>
    <message>
        <source> (set Path= in </source>
        <translation> (задайте Path= у </translation>
    </message>
    <message>
        <source>, relative paths are taken from its folder)</source>
        <translation>, відносні шляхи беруться від його папки)</translation>
    </message>
    <message>
        <source>: scheme directory vesk</source>
        <translation>: папка схем vesk</translation>
    </message>
    <message>
        <source>: equipment states NPO.DB missing in vesk</source>
        <translation>: немає станів обладнання NPO.DB у vesk</translation>
    </message>
    <message>
        <source>: sectioning scheme </source>
        <translation>: схема секціювання </translation>
    </message>
    <message>
        <source>station </source>
        <translation>станція </translation>
    </message>
    <message>
        <source> (circuit </source>
        <translation> (коло </translation>
    </message>
    <message>
        <source>): line scheme sa</source>
        <translation>): схема перегонів sa</translation>
    </message>
    <message>
        <source>): scheme </source>
        <translation>): схема </translation>
    </message>
    <message>
        <source> missing</source>
        <translation> — немає</translation>
    </message>
    <message>
        <source>: device </source>
        <translation>: пристрій </translation>
    </message>
    <message>
        <source> has no detail scheme </source>
        <translation> не має детальної схеми </translation>
    </message>
    <message>
        <source>substation </source>
        <translation>підстанція </translation>
    </message>
    <message>
        <source> (it belongs to another user; remove it)</source>
        <translation> (він належить іншому користувачу; видаліть його)</translation>
    </message>
    <message>
        <source>: the lock file </source>
        <translation>: файл блокування </translation>
    </message>
    <message>
        <source> is not a regular file; remove it</source>
        <translation> не є звичайним файлом; видаліть його</translation>
    </message>
    <message>
        <source>: another user or window keeps the table locked for writing</source>
        <translation>: інший користувач або вікно тримає таблицю заблокованою для запису</translation>
    </message>
    <message>
        <source>: the folder </source>
        <translation>: у папку </translation>
    </message>
    <message>
        <source> may not be written by this user (a read-only installation); nothing was changed</source>
        <translation> цьому користувачу писати не можна (встановлення лише для читання); нічого не змінено</translation>
    </message>
    <message>
        <source>: the table is in exclusive use or being written by another user or window</source>
        <translation>: таблицю монопольно використовує або записує інший користувач чи вікно</translation>
    </message>
    <message>
        <source>the circuit&apos;s directory is not known</source>
        <translation>папка кола невідома</translation>
    </message>
    <message>
        <source>&apos; in field </source>
        <translation>&apos; у полі </translation>
    </message>
    <message>
        <source> is not a valid integer</source>
        <translation> не є правильним цілим числом</translation>
    </message>
    <message>
        <source>&apos; is not a valid value for field </source>
        <translation>&apos; не є правильним значенням поля </translation>
    </message>
    <message>
        <source> is numbered by the table</source>
        <translation> нумерує сама таблиця</translation>
    </message>
    <message>
        <source>field </source>
        <translation>поле </translation>
    </message>
    <message>
        <source>: there is no record to delete</source>
        <translation>: немає запису для видалення</translation>
    </message>
    <message>
        <source>: there is no record to edit</source>
        <translation>: немає запису для редагування</translation>
    </message>
    <message>
        <source>: a record is being edited already</source>
        <translation>: запис уже редагується</translation>
    </message>
    <message>
        <source>Диск заповнено: не вдалося записати файл </source>
        <translation>Диск заповнено: не вдалося записати файл </translation>
    </message>
    <message>
        <source>Файлова система доступна лише для читання: не вдалося записати файл </source>
        <translation>Файлова система доступна лише для читання: не вдалося записати файл </translation>
    </message>
    <message>
        <source>Немає дозволу на запис: не вдалося записати файл </source>
        <translation>Немає дозволу на запис: не вдалося записати файл </translation>
    </message>
    <message>
        <source>Не вдалося записати файл </source>
        <translation>Не вдалося записати файл </translation>
    </message>
    <message>
        <source>. Попередній вміст файлу збережено.</source>
        <translation>. Попередній вміст файлу збережено.</translation>
    </message>
    <message>
        <source>: немає розділу [main] з ключами NDor і NDist</source>
        <translation>: немає розділу [main] з ключами NDor і NDist</translation>
    </message>
    <message>
        <source>: залізниці з номером NDor=</source>
        <translation>: залізниці з номером NDor=</translation>
    </message>
    <message>
        <source>: дистанції з номером NDist=</source>
        <translation>: дистанції з номером NDist=</translation>
    </message>
    <message>
        <source> немає в таблиці Pdor.DB</source>
        <translation> немає в таблиці Pdor.DB</translation>
    </message>
    <message>
        <source> немає в таблиці Pdist.DB</source>
        <translation> немає в таблиці Pdist.DB</translation>
    </message>
    <message>
        <source>. Перелік не оновлено. Виберіть залізницю і дистанцію у вікні «Адаптація» (кнопка «Зафіксувати»).</source>
        <translation>. Перелік не оновлено. Виберіть залізницю і дистанцію у вікні «Адаптація» (кнопка «Зафіксувати»).</translation>
    </message>
    <message>
        <source>Перелік станцій оновлено: записано рядків: </source>
        <translation>Перелік станцій оновлено: записано рядків: </translation>
    </message>
    <message>
        <source>Перелік підстанцій оновлено: записано рядків: </source>
        <translation>Перелік підстанцій оновлено: записано рядків: </translation>
    </message>
    <message>
        <source>, розподільчих пристроїв: </source>
        <translation>, розподільчих пристроїв: </translation>
    </message>
    <message>
        <source>Дозволити програмі змінювати таблиці в тій папці під час цього запуску? Якщо ні, зміни списків буде відхилено.</source>
        <translation>Дозволити програмі змінювати таблиці в тій папці під час цього запуску? Якщо ні, зміни списків буде відхилено.</translation>
    </message>
    <message>
        <source>Таблиця лежить за межами папки встановлення, а зміни там не дозволено: нічого не змінено. </source>
        <translation>Таблиця лежить за межами папки встановлення, а зміни там не дозволено: нічого не змінено. </translation>
    </message>
    <message>
        <source>Не заповнено поле «</source>
        <translation>Не заповнено поле «</translation>
    </message>
    <message>
        <source>»: запис не збережено. Заповніть його або натисніть Esc.</source>
        <translation>»: запис не збережено. Заповніть його або натисніть Esc.</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>диск заповнено</translation>
    </message>
    <message>
        <source>the file system is read-only</source>
        <translation>файлова система доступна лише для читання</translation>
    </message>
    <message>
        <source>this user may not write there (permission denied)</source>
        <translation>цей користувач не може там писати (немає дозволу)</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>невідома помилка</translation>
    </message>
    <message>
        <source>; the file was not changed</source>
        <translation>; файл не змінено</translation>
    </message>
    <message>
        <source>the link leads nowhere</source>
        <translation>посилання веде в нікуди</translation>
    </message>
    <message>
        <source>written after it was closed</source>
        <translation>запис після закриття</translation>
    </message>
    <message>
        <source>the table was written but its primary index </source>
        <translation>таблицю записано, але її первинний індекс </translation>
    </message>
    <message>
        <source> could not be replaced: </source>
        <translation> не вдалося замінити: </translation>
    </message>
    <message>
        <source> lies outside the installation </source>
        <translation> лежить за межами папки встановлення </translation>
    </message>
    <message>
        <source>; it is not written unless that is allowed (skorna-cli: --allow-outside)</source>
        <translation>; її не записано, бо це не дозволено (skorna-cli: --allow-outside)</translation>
    </message>
    <message>
        <source>: an interrupted commit in </source>
        <translation>: перерване записування в </translation>
    </message>
    <message>
        <source> waits to be completed by a user who may write there (</source>
        <translation> чекає, поки його завершить користувач, який може там писати (</translation>
    </message>
    <message>
        <source>: an earlier interrupted commit in </source>
        <translation>: раніше перерване записування в </translation>
    </message>
    <message>
        <source> cannot be completed; nothing was changed</source>
        <translation> не вдається завершити; нічого не змінено</translation>
    </message>
    <message>
        <source>&apos; is not a valid integer value</source>
        <translation>&apos; не є цілим числом</translation>
    </message>
    <message>
        <source>the alias </source>
        <translation>псевдонім </translation>
    </message>
    <message>
        <source> in </source>
        <translation> у </translation>
    </message>
    <message>
        <source>; give --allow-outside to write there</source>
        <translation>; щоб записати туди, вкажіть --allow-outside</translation>
    </message>
    <message>
        <source>the station list was written: </source>
        <translation>перелік станцій записано: </translation>
    </message>
    <message>
        <source> rows (PstAllDist.DB)</source>
        <translation> рядків (PstAllDist.DB)</translation>
    </message>
    <message>
        <source>the substation list was written: </source>
        <translation>перелік підстанцій записано: </translation>
    </message>
    <message>
        <source> rows (PodsAllDist.DB); the switchgear list: </source>
        <translation> рядків (PodsAllDist.DB); перелік розподільчих пристроїв: </translation>
    </message>
    <message>
        <source> rows (RUAllDist.DB)</source>
        <translation> рядків (RUAllDist.DB)</translation>
    </message>
    <message>
        <source>, with the problems above</source>
        <translation>, з наведеними вище проблемами</translation>
    </message>
    <message>
        <source> already holds an installation</source>
        <translation> уже містить встановлення</translation>
    </message>
    <message>
        <source> is not empty</source>
        <translation> не порожня</translation>
    </message>
    <message>
        <source>; use --force to overwrite it</source>
        <translation>; щоб перезаписати, вкажіть --force</translation>
    </message>
    <message>
        <source> exists already; give --force to overwrite it</source>
        <translation> уже існує; щоб перезаписати, вкажіть --force</translation>
    </message>
    <message>
        <source>; every state is shown undetermined</source>
        <translation>; усі стани показано як невизначені</translation>
    </message>
    <message>
        <source>the scheme&apos;s fragment library is missing or unreadable: give one with --fragments LIB</source>
        <translation>бібліотеки фрагментів схеми немає або її не можна прочитати: вкажіть її через --fragments LIB</translation>
    </message>
    <message>
        <source>Cannot draw </source>
        <translation>Не можу намалювати </translation>
    </message>
    <message>
        <source>the substation and switchgear lists are half replaced: a rebuild stopped between their renames (</source>
        <translation>переліки підстанцій і розподільчих пристроїв замінено наполовину: оновлення зупинилося між їх перейменуваннями (</translation>
    </message>
    <message>
        <source>); the viewer&apos;s next start or skorna-cli rebuild completes it</source>
        <translation>); його завершить наступний запуск програми перегляду або skorna-cli rebuild</translation>
    </message>
    <message>
        <source>PodsAllDist.DB and RUAllDist.DB do not belong to one rebuild (substations and switchgears name different control points); rebuild the substation list</source>
        <translation>PodsAllDist.DB і RUAllDist.DB належать до різних оновлень (підстанції та розподільчі пристрої називають різні КП); оновіть перелік підстанцій</translation>
    </message>
    <message>
        <source>the substation and switchgear lists cannot be compared: </source>
        <translation>переліки підстанцій і розподільчих пристроїв не вдається порівняти: </translation>
    </message>
    <message>
        <source>no display: QT_QPA_PLATFORM is xcb but DISPLAY is not set, so the windows cannot be shown.</source>
        <translation>немає дисплея: QT_QPA_PLATFORM дорівнює xcb, але DISPLAY не задано, тому вікна не можна показати.</translation>
    </message>
    <message>
        <source>no display: QT_QPA_PLATFORM is wayland but WAYLAND_DISPLAY is not set, so the windows cannot be shown.</source>
        <translation>немає дисплея: QT_QPA_PLATFORM дорівнює wayland, але WAYLAND_DISPLAY не задано, тому вікна не можна показати.</translation>
    </message>
    <message>
        <source>no display: neither DISPLAY nor WAYLAND_DISPLAY is set, so the windows cannot be shown (run skorna in a desktop session, or use skorna-cli).</source>
        <translation>немає дисплея: не задано ні DISPLAY, ні WAYLAND_DISPLAY, тому вікна не можна показати (запустіть skorna у графічному сеансі або скористайтеся skorna-cli).</translation>
    </message>
    <message>
        <source>немає (схеми відкрито як файли)</source>
        <translation>немає (схеми відкрито як файли)</translation>
    </message>
    <message>
        <source>Перегляд електричних схем дистанції електропостачання.</source>
        <translation>Перегляд електричних схем дистанції електропостачання.</translation>
    </message>
    <message>
        <source>Ліцензія: </source>
        <translation>Ліцензія: </translation>
    </message>
    <message>
        <source>, версія 3 або будь-яка пізніша (</source>
        <translation>, версія 3 або будь-яка пізніша (</translation>
    </message>
    <message>
        <source>Програма постачається без жодних гарантій.</source>
        <translation>Програма постачається без жодних гарантій.</translation>
    </message>
    <message>
        <source>Папка встановлення: </source>
        <translation>Папка встановлення: </translation>
    </message>
    <message>
        <source>Про програму</source>
        <translation>Про програму</translation>
    </message>
    <message>
        <source>Версія, ліцензія, папка встановлення (F1)</source>
        <translation>Версія, ліцензія, папка встановлення (F1)</translation>
    </message>
    <message>
        <source>; a second start cannot hand its files over</source>
        <translation>; наступний запуск не зможе передати свої файли</translation>
    </message>
    <message>
        <source>Usage: </source>
        <translation>Використання: </translation>
    </message>
    <message>
        <source>Reads scheme files, fragment libraries and tables of a Skorna installation.
JSON goes to standard output (UTF-8). The exit status is 0 on success, 1 when the
command fails (the message goes to standard error) and 2 for a wrong command line.</source>
        <translation>Читає файли схем, бібліотеки фрагментів і таблиці встановлення Skorna.
JSON іде у стандартний вивід (UTF-8). Код завершення: 0 — успіх, 1 — команда не
вдалася (повідомлення йде у стандартний потік помилок), 2 — хибний командний рядок.</translation>
    </message>
    <message>
        <source>Commands:</source>
        <translation>Команди:</translation>
    </message>
    <message>
        <source>Options (each command takes those its --help lists; --name=VALUE also works):</source>
        <translation>Параметри (кожна команда приймає ті, що перелічує її --help; можна й --name=VALUE):</translation>
    </message>
    <message>
        <source>show the help (of a command, after its name)</source>
        <translation>показати довідку (команди — після її назви)</translation>
    </message>
    <message>
        <source>show the version</source>
        <translation>показати версію</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>Параметри:</translation>
    </message>
    <message>
        <source>show this help</source>
        <translation>показати цю довідку</translation>
    </message>
    <message>
        <source>use this fragment library instead of the one the scheme names</source>
        <translation>бібліотека фрагментів замість тієї, яку називає схема</translation>
    </message>
    <message>
        <source>installation the scheme belongs to (default: SKORNA_DIR, then the one
the viewer used last, then the one the scheme lies in)</source>
        <translation>встановлення, до якого належить схема (типово: SKORNA_DIR, потім те,
з яким переглядач працював востаннє, потім те, у якому лежить схема)</translation>
    </message>
    <message>
        <source>device states from this table</source>
        <translation>стани обладнання з цієї таблиці</translation>
    </message>
    <message>
        <source>table password</source>
        <translation>пароль таблиці</translation>
    </message>
    <message>
        <source>the file to write</source>
        <translation>файл, у який писати</translation>
    </message>
    <message>
        <source>render: 1..10000, default: fit --size; print: 1..1000, default 100</source>
        <translation>render: 1..10000, типово — вписати в --size; print: 1..1000, типово 100</translation>
    </message>
    <message>
        <source>scheme point at the top-left corner (with --zoom)</source>
        <translation>точка схеми в лівому верхньому куті (разом із --zoom)</translation>
    </message>
    <message>
        <source>picture size in pixels (default 1600x1000)</source>
        <translation>розмір зображення в пікселях (типово 1600x1000)</translation>
    </message>
    <message>
        <source>print in colour (default: black)</source>
        <translation>друкувати в кольорі (типово — чорним)</translation>
    </message>
    <message>
        <source>leave out the pages on which nothing is drawn</source>
        <translation>пропустити сторінки, на яких нічого не намальовано</translation>
    </message>
    <message>
        <source>only the records that pass: (Kod=&apos;T&apos;)and(Num&gt;12)</source>
        <translation>лише записи, що проходять фільтр: (Kod=&apos;T&apos;)and(Num&gt;12)</translation>
    </message>
    <message>
        <source>write over existing files</source>
        <translation>перезаписати наявні файли</translation>
    </message>
    <message>
        <source>rebuild the station list</source>
        <translation>перебудувати перелік станцій</translation>
    </message>
    <message>
        <source>rebuild the substation and switchgear lists</source>
        <translation>перебудувати переліки підстанцій і розподільчих пристроїв</translation>
    </message>
    <message>
        <source>write tables that session.ini places outside DIR</source>
        <translation>записувати таблиці, які session.ini розміщує поза DIR</translation>
    </message>
    <message>
        <source>the scheme as the viewer loads it: header, objects, sections,
quick links and the messages shown on loading</source>
        <translation>схема, як її завантажує переглядач: заголовок, об&apos;єкти, секції,
швидкі посилання й повідомлення, показані під час завантаження</translation>
    </message>
    <message>
        <source>the fragments of a fragment library</source>
        <translation>фрагменти бібліотеки фрагментів</translation>
    </message>
    <message>
        <source>index of the object under the scheme point, or -1</source>
        <translation>номер об&apos;єкта під точкою схеми або -1</translation>
    </message>
    <message>
        <source>objects electrically connected to object INDEX</source>
        <translation>об&apos;єкти, електрично з&apos;єднані з об&apos;єктом INDEX</translation>
    </message>
    <message>
        <source>the objects the viewer&apos;s find bar finds for TEXT, in its order:
labels and texts containing it (any case), numbers and codes equal to it</source>
        <translation>об&apos;єкти, які рядок пошуку переглядача знаходить для TEXT, у його
порядку: позначення й тексти, що містять TEXT (будь-який регістр),
номери й коди, рівні TEXT</translation>
    </message>
    <message>
        <source>draws the scheme as the viewer shows it into -o OUT.png|OUT.svg|OUT.pdf</source>
        <translation>малює схему, як її показує переглядач, у -o OUT.png|OUT.svg|OUT.pdf</translation>
    </message>
    <message>
        <source>prints the scheme on the page grid of the print dialog into -o OUT.pdf,
every page onto an A4 page at 600 dpi, and lists the pages</source>
        <translation>друкує схему за сіткою сторінок вікна друку в -o OUT.pdf,
кожну сторінку на аркуш A4 з роздільністю 600 точок на дюйм,
і перелічує сторінки</translation>
    </message>
    <message>
        <source>the fields and rows of a Paradox table</source>
        <translation>поля й рядки таблиці Paradox</translation>
    </message>
    <message>
        <source>Texts are converted from the table&apos;s code page to UTF-8; numbers are JSON numbers and
empty fields are null. Filters compare fields with numbers or &apos;quoted texts&apos;, joined by
and/or.</source>
        <translation>Тексти перекодовуються з кодової сторінки таблиці в UTF-8; числа стають числами JSON,
а порожні поля — null. Фільтри порівнюють поля з числами або &apos;текстами в лапках&apos;,
порівняння з&apos;єднуються через and/or.</translation>
    </message>
    <message>
        <source>writes a small sample scheme (ss001.shm) and its library</source>
        <translation>записує невелику схему-зразок (ss001.shm) та її бібліотеку</translation>
    </message>
    <message>
        <source>Existing files are not overwritten unless --force is given.</source>
        <translation>Наявні файли не перезаписуються, якщо не задано --force.</translation>
    </message>
    <message>
        <source>writes a complete demo installation for `skorna --dir DIR`</source>
        <translation>записує повне демонстраційне встановлення для `skorna --dir DIR`</translation>
    </message>
    <message>
        <source>validates an installation: one line per problem, then a summary;
exit status 1 when anything is wrong</source>
        <translation>перевіряє встановлення: по рядку на кожну проблему, потім підсумок;
код завершення 1, якщо щось не так</translation>
    </message>
    <message>
        <source>rebuilds the generated lists as the main window&apos;s buttons do
(--stations or --substations)</source>
        <translation>перебудовує згенеровані переліки, як кнопки головного вікна
(--stations або --substations)</translation>
    </message>
    <message>
        <source>The window&apos;s messages go to standard error as they come, and so does the progress when it
is a terminal. The exit status is 1 when anything failed; the last line says whether the
list was written and how many rows each list got. option.ini must name a railway and a
district of the directory tables. Tables that session.ini places outside DIR are written
only with --allow-outside.</source>
        <translation>Повідомлення вікна йдуть у стандартний потік помилок, щойно з&apos;являються, а з ними й
поступ, якщо це термінал. Код завершення 1, якщо щось не вдалося; останній рядок каже,
чи записано перелік і скільки рядків отримав кожен перелік. У option.ini мають бути
залізниця й дистанція з таблиць довідників. Таблиці, які session.ini розміщує поза DIR,
записуються лише з --allow-outside.</translation>
    </message>
    <message>
        <source> needs a value</source>
        <translation> потребує значення</translation>
    </message>
    <message>
        <source> needs two values</source>
        <translation> потребує двох значень</translation>
    </message>
    <message>
        <source> takes two values</source>
        <translation> приймає два значення</translation>
    </message>
    <message>
        <source>Serves the district&apos;s schemes with live equipment states to browsers, read-only.</source>
        <translation>Показує схеми дистанції з поточними станами обладнання у браузерах, лише для читання.</translation>
    </message>
    <message>
        <source>the installation (with option.ini and session.ini); nothing is written to it</source>
        <translation>встановлення (з option.ini і session.ini); у нього нічого не записується</translation>
    </message>
    <message>
        <source>where to listen (default 127.0.0.1:8080)</source>
        <translation>де слухати (типово 127.0.0.1:8080)</translation>
    </message>
    <message>
        <source>users allowed in: a file written by htpasswd -B (bcrypt)</source>
        <translation>користувачі з доступом: файл, записаний htpasswd -B (bcrypt)</translation>
    </message>
    <message>
        <source>TLS certificate (PEM), with --key</source>
        <translation>сертифікат TLS (PEM), разом із --key</translation>
    </message>
    <message>
        <source>TLS private key (PEM)</source>
        <translation>закритий ключ TLS (PEM)</translation>
    </message>
    <message>
        <source>allow a non-loopback address without TLS and users (closed networks only)</source>
        <translation>дозволити нелокальну адресу без TLS і користувачів (лише в закритих мережах)</translation>
    </message>
    <message>
        <source>--dir is required</source>
        <translation>--dir обов&apos;язковий</translation>
    </message>
    <message>
        <source>unknown argument </source>
        <translation>невідомий аргумент </translation>
    </message>
    <message>
        <source>--listen takes ADDR:PORT</source>
        <translation>--listen приймає ADDR:PORT</translation>
    </message>
    <message>
        <source>--listen takes ADDR:PORT with a numeric address, such as 127.0.0.1:8080 or [::1]:8080</source>
        <translation>--listen приймає ADDR:PORT із числовою адресою, наприклад 127.0.0.1:8080 або [::1]:8080</translation>
    </message>
    <message>
        <source>--cert and --key go together</source>
        <translation>--cert і --key задаються разом</translation>
    </message>
    <message>
        <source>listening on </source>
        <translation>слухати на </translation>
    </message>
    <message>
        <source> (not loopback) needs --users and --cert/--key, or --insecure on a closed network</source>
        <translation> (нелокальна адреса) потребує --users і --cert/--key або --insecure у закритій мережі</translation>
    </message>
    <message>
        <source>WARNING: --insecure: </source>
        <translation>УВАГА: --insecure: </translation>
    </message>
    <message>
        <source> is served to the network without TLS and without users</source>
        <translation> доступний у мережі без TLS і без користувачів</translation>
    </message>
    <message>
        <source> is served to the network without TLS</source>
        <translation> доступний у мережі без TLS</translation>
    </message>
    <message>
        <source> is served to the network without users</source>
        <translation> доступний у мережі без користувачів</translation>
    </message>
    <message>
        <source>Viewer of the electrical schemes of a power-supply district.</source>
        <translation>Перегляд електричних схем дистанції електропостачання.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Показати цю довідку й вийти.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Показати версію й вийти.</translation>
    </message>
    <message>
        <source>Installation directory (option.ini, session.ini, vesk&lt;circuit&gt; directories); by default SKORNA_DIR, then the one of the last start, then the directory of the program; else one is asked for.</source>
        <translation>Папка встановлення (option.ini, session.ini, папки vesk&lt;коло&gt;); типово SKORNA_DIR, потім папка останнього запуску, потім папка програми; інакше її буде запитано.</translation>
    </message>
    <message>
        <source>[Qt options]</source>
        <translation>[параметри Qt]</translation>
    </message>
    <message>
        <source>Each FILE.shm opens in a scheme window, with the installation it lies in, if any;
otherwise with the fragment library beside it and no equipment states. When the
viewer runs already, the files open in it.</source>
        <translation>Кожен FILE.shm відкривається у вікні схеми разом із встановленням, у якому лежить,
якщо таке є; інакше — з бібліотекою фрагментів поруч і без станів обладнання. Якщо
переглядач уже працює, файли відкриваються в ньому.</translation>
    </message>
    <message>
        <source>Qt&apos;s standard options are accepted too: -platform NAME, -style NAME, -reverse, ...
The database session&apos;s aliases are read from SKORNA_SESSION when it is set, otherwise
from session.ini in the installation directory.</source>
        <translation>Приймаються й стандартні параметри Qt: -platform NAME, -style NAME, -reverse, ...
Псевдоніми сеансу бази даних читаються з SKORNA_SESSION, якщо її задано, інакше
з session.ini у папці встановлення.</translation>
    </message>
    <message>
        <source>Unknown option &apos;</source>
        <translation>Невідомий параметр &apos;</translation>
    </message>
    <message>
        <source>Unknown options: </source>
        <translation>Невідомі параметри: </translation>
    </message>
    <message>
        <source>Missing value after &apos;</source>
        <translation>Немає значення після &apos;</translation>
    </message>
    <message>
        <source>Unexpected value after &apos;</source>
        <translation>Зайве значення після &apos;</translation>
    </message>
    <message>
        <source>Try &apos;skorna --help&apos;.</source>
        <translation>Див. &apos;skorna --help&apos;.</translation>
    </message>
    <message>
        <source>cannot read the certificate or the key: </source>
        <translation>не вдалося прочитати сертифікат або ключ: </translation>
    </message>
    <message>
        <source>these are not a PEM certificate and its key: </source>
        <translation>це не сертифікат PEM і його ключ: </translation>
    </message>
    <message>
        <source>cannot listen on </source>
        <translation>не вдалося слухати на </translation>
    </message>
    <message>
        <source>the address is already in use (is skorna-web running already?)</source>
        <translation>адреса вже зайнята (можливо, skorna-web уже працює?)</translation>
    </message>
    <message>
        <source>permission denied (ports below 1024 need privileges)</source>
        <translation>немає дозволу (порти нижче 1024 потребують привілеїв)</translation>
    </message>
    <message>
        <source>this machine has no such address</source>
        <translation>ця машина не має такої адреси</translation>
    </message>
    <message>
        <source>circuits served: </source>
        <translation>кіл: </translation>
    </message>
    <message>
        <source>installation folder </source>
        <translation>папка встановлення </translation>
    </message>
    <message>
        <source>cannot read the users file </source>
        <translation>не вдалося прочитати файл користувачів </translation>
    </message>
    <message>
        <source>the users file is over 1 MB: </source>
        <translation>файл користувачів більший за 1 МБ: </translation>
    </message>
    <message>
        <source>the users file names no user: </source>
        <translation>у файлі користувачів немає жодного користувача: </translation>
    </message>
    <message>
        <source>: not a bcrypt line (write the file with htpasswd -B)</source>
        <translation>: рядок не у форматі bcrypt (запишіть файл командою htpasswd -B)</translation>
    </message>
</context>
</TS>
