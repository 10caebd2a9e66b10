<?xml version='1.0' encoding='utf-8'?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>About</name>
    <message>
        <source>About</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>Ovix Viewer J-Mark</source>
        <translation>Ovix Viewer J-Mark</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Версия</translation>
    </message>
    <message>
        <source>2.4.9.7</source>
        <translation>2.4.9.7</translation>
    </message>
    <message>
        <source>This program comes with no warranty of any kind.</source>
        <translation>Программа поставляется без каких-либо гарантий.</translation>
    </message>
</context>
<context>
    <name>Autoanalysis</name>
    <message>
        <source>The event-search library could not be loaded from %1:
%2</source>
        <translation>Не удалось загрузить библиотеку поиска событий из %1:
%2</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
</context>
<context>
    <name>BatchAnalysis</name>
    <message>
        <source>The file is too large for a trace file</source>
        <translation>Файл слишком велик для файла рефлектограммы</translation>
    </message>
    <message>
        <source>The file could not be read</source>
        <translation>Не удалось прочитать файл</translation>
    </message>
    <message>
        <source>File is broken or its format is wrong</source>
        <translation>Файл повреждён или имеет неверный формат</translation>
    </message>
    <message>
        <source>The event search could not be run</source>
        <translation>Не удалось выполнить поиск событий</translation>
    </message>
    <message>
        <source>No event was found; the file was left as it was</source>
        <translation>События не найдены; файл оставлен без изменений</translation>
    </message>
    <message>
        <source>The file could not be written; it was left as it was</source>
        <translation>Не удалось записать файл; он оставлен без изменений</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
</context>
<context>
    <name>BatchPrint</name>
    <message>
        <source>Batch print</source>
        <translation>Пакетная печать</translation>
    </message>
    <message>
        <source>Autoanalysis</source>
        <translation>Автоанализ</translation>
    </message>
    <message>
        <source>Attenuation</source>
        <translation>Затухание</translation>
    </message>
    <message>
        <source>dB</source>
        <translation>дБ</translation>
    </message>
    <message>
        <source>Reflectance</source>
        <translation>Отражение</translation>
    </message>
    <message>
        <source>Fiber end</source>
        <translation>Конец волокна</translation>
    </message>
    <message>
        <source>Backsc. coeff.</source>
        <translation>Коэф. обр. рассеяния</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Далее</translation>
    </message>
    <message>
        <source>Preparing...</source>
        <translation>Подготовка...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>File %1 of %2: %3</source>
        <translation>Файл %1 из %2: %3</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message numerus="yes">
        <source>... and %n more</source>
        <translation>
            <numerusform>... и ещё %n</numerusform>
            <numerusform>... и ещё %n</numerusform>
            <numerusform>... и ещё %n</numerusform>
        </translation>
    </message>
    <message>
        <source>Batch autoanalysis</source>
        <translation>Пакетный автоанализ</translation>
    </message>
    <message>
        <source>Input error</source>
        <translation>Ошибка ввода</translation>
    </message>
    <message>
        <source>Value must be between %1 and %2</source>
        <translation>Значение должно быть от %1 до %2</translation>
    </message>
    <message>
        <source>%1 of %2 files were rewritten.</source>
        <translation>Перезаписано файлов: %1 из %2.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Batch autoanalysis stopped.</source>
        <translation>Пакетный автоанализ остановлен.</translation>
    </message>
    <message>
        <source>Batch autoanalysis cancelled.</source>
        <translation>Пакетный автоанализ отменён.</translation>
    </message>
    <message>
        <source>Batch autoanalysis finished</source>
        <translation>Пакетный автоанализ завершён</translation>
    </message>
    <message>
        <source>These files were left as they were:</source>
        <translation>Эти файлы оставлены без изменений:</translation>
    </message>
    <message>
        <source>These files are left out of the report:</source>
        <translation>Эти файлы не вошли в отчёт:</translation>
    </message>
    <message>
        <source>Type a folder and press Enter to open it</source>
        <translation>Введите путь к папке и нажмите Enter, чтобы открыть её</translation>
    </message>
    <message>
        <source>There is no folder %1</source>
        <translation>Папка %1 не найдена</translation>
    </message>
    <message>
        <source>The file will be analysed again and overwritten; its stored events are replaced.</source>
        <translation>Файл будет проанализирован заново и перезаписан; сохранённые в нём события будут заменены.</translation>
    </message>
    <message numerus="yes">
        <source>%n files will be analysed again and overwritten; their stored events are replaced.</source>
        <translation>
            <numerusform>%n файл будет проанализирован заново и перезаписан; сохранённые в нём события будут заменены.</numerusform>
            <numerusform>%n файла будут проанализированы заново и перезаписаны; сохранённые в них события будут заменены.</numerusform>
            <numerusform>%n файлов будут проанализированы заново и перезаписаны; сохранённые в них события будут заменены.</numerusform>
        </translation>
    </message>
    <message>
        <source>Do you want to go on?</source>
        <translation>Продолжить?</translation>
    </message>
    <message>
        <source>Files rewritten: %1. Files failed: %2.</source>
        <translation>Перезаписано файлов: %1. Не удалось обработать: %2.</translation>
    </message>
</context>
<context>
    <name>ByteFiles</name>
    <message>
        <source>cannot be read: %1</source>
        <translation>не удаётся прочитать: %1</translation>
    </message>
    <message>
        <source>is a symbolic link to a file that does not exist</source>
        <translation>символическая ссылка на несуществующий файл</translation>
    </message>
    <message>
        <source>is a folder, not a file</source>
        <translation>это папка, а не файл</translation>
    </message>
    <message>
        <source>is not a regular file (a pipe, socket or device)</source>
        <translation>не обычный файл (канал, сокет или устройство)</translation>
    </message>
    <message>
        <source>is larger than %1 MiB</source>
        <translation>больше %1 МиБ</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>не удаётся записать %1: %2</translation>
    </message>
    <message>
        <source>%1 is a symbolic link; it is not replaced</source>
        <translation>%1 — символическая ссылка; она не заменяется</translation>
    </message>
    <message>
        <source>%1 is not a regular file; it is not replaced</source>
        <translation>%1 — не обычный файл; он не заменяется</translation>
    </message>
    <message>
        <source>%1 is read-only; it is not replaced</source>
        <translation>%1 доступен только для чтения; он не заменяется</translation>
    </message>
    <message>
        <source>it is a symbolic link</source>
        <translation>это символическая ссылка</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>это не обычный файл</translation>
    </message>
    <message>
        <source>it is read-only</source>
        <translation>файл доступен только для чтения</translation>
    </message>
    <message>
        <source>it is no longer the file that was opened: it was replaced, or a link to another file was put in its place</source>
        <translation>это уже не тот файл, который был открыт: его заменили или поставили на его место ссылку на другой файл</translation>
    </message>
</context>
<context>
    <name>ChildWindow</name>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>Distance, km</source>
        <translation>Расстояние, км</translation>
    </message>
    <message>
        <source>Loss, dB</source>
        <translation>Потери, дБ</translation>
    </message>
    <message>
        <source>Att. coeff., dB/km</source>
        <translation>Коэф. зат., дБ/км</translation>
    </message>
    <message>
        <source>Reflect., dB</source>
        <translation>Отраж., дБ</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Комментарий</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Add event</source>
        <translation>Добавить событие</translation>
    </message>
    <message>
        <source>Delete events</source>
        <translation>Удалить события</translation>
    </message>
    <message>
        <source>No event lies between the cursors.</source>
        <translation>Между курсорами нет событий.</translation>
    </message>
    <message numerus="yes">
        <source>Delete %n event(s) between the cursors?</source>
        <translation>
            <numerusform>Удалить %n событие между курсорами?</numerusform>
            <numerusform>Удалить %n события между курсорами?</numerusform>
            <numerusform>Удалить %n событий между курсорами?</numerusform>
        </translation>
    </message>
    <message>
        <source>End of fiber</source>
        <translation>Конец волокна</translation>
    </message>
    <message>
        <source>Non-reflective</source>
        <translation>Неотражающее</translation>
    </message>
    <message>
        <source>Reflective</source>
        <translation>Отражающее</translation>
    </message>
    <message>
        <source>A or B</source>
        <translation>A или B</translation>
    </message>
    <message>
        <source>Only A</source>
        <translation>Только A</translation>
    </message>
    <message>
        <source>Only B</source>
        <translation>Только B</translation>
    </message>
    <message>
        <source>A &amp; B</source>
        <translation>A и B</translation>
    </message>
    <message>
        <source>Connection quality:</source>
        <translation>Качество соединения:</translation>
    </message>
    <message>
        <source>End to end loss</source>
        <translation>Полные потери</translation>
    </message>
    <message>
        <source>dB</source>
        <translation>дБ</translation>
    </message>
    <message>
        <source>fiber length</source>
        <translation>длина волокна</translation>
    </message>
    <message>
        <source>the end of the fiber lies beyond the range</source>
        <translation>конец волокна лежит за пределами диапазона</translation>
    </message>
    <message>
        <source>km</source>
        <translation>км</translation>
    </message>
    <message>
        <source>dB/km</source>
        <translation>дБ/км</translation>
    </message>
    <message>
        <source>No free file number is left.</source>
        <translation>Свободных номеров файлов не осталось.</translation>
    </message>
    <message>
        <source>Select autosave directory</source>
        <translation>Выбор папки автосохранения</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>The template title "%1" cannot name a folder.</source>
        <translation>Заголовок шаблона «%1» не может быть именем папки.</translation>
    </message>
    <message>
        <source>The folder %1 cannot be created.</source>
        <translation>Не удаётся создать папку %1.</translation>
    </message>
    <message>
        <source>The file %1 cannot be written: %2</source>
        <translation>Не удаётся записать файл %1: %2</translation>
    </message>
    <message>
        <source>Measure is saved: </source>
        <translation>Измерение сохранено: </translation>
    </message>
    <message>
        <source>Measurement is in progress now</source>
        <translation>Идёт измерение</translation>
    </message>
    <message>
        <source>Do you want to stop measurement?</source>
        <translation>Остановить измерение?</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Подтверждение</translation>
    </message>
    <message>
        <source>Save changes made to file?</source>
        <translation>Сохранить изменения в файле?</translation>
    </message>
    <message>
        <source>Save file as</source>
        <translation>Сохранить файл как</translation>
    </message>
    <message>
        <source>Edit event</source>
        <translation>Изменить событие</translation>
    </message>
    <message>
        <source>Delete event</source>
        <translation>Удалить событие</translation>
    </message>
    <message>
        <source>Live</source>
        <translation>Реальное время</translation>
    </message>
    <message>
        <source>Defaults changed</source>
        <translation>Значения по умолчанию изменены</translation>
    </message>
    <message>
        <source>These values are now the program&apos;s defaults for new measurements and analyses:</source>
        <translation>Теперь эти значения программа берёт по умолчанию для новых измерений и анализа:</translation>
    </message>
    <message>
        <source>Autosave</source>
        <translation>Автосохранение</translation>
    </message>
    <message>
        <source>Nothing was measured, so nothing was saved.</source>
        <translation>Ничего не измерено, поэтому ничего не сохранено.</translation>
    </message>
</context>
<context>
    <name>CommandLineConversion</name>
    <message>
        <source>not understood: a folder to convert takes only -oxsd besides it</source>
        <translation>не понят: кроме папки для преобразования допускается только -oxsd</translation>
    </message>
    <message>
        <source>not understood: given twice</source>
        <translation>не понят: задан дважды</translation>
    </message>
</context>
<context>
    <name>CsvConversion</name>
    <message>
        <source>the output folder does not exist</source>
        <translation>папка для результатов не существует</translation>
    </message>
    <message>
        <source>another file of the folder gives the same CSV file %1; neither is converted</source>
        <translation>другой файл этой папки даёт тот же CSV-файл %1; ни один из них не преобразован</translation>
    </message>
    <message>
        <source>cannot be read: %1</source>
        <translation>не удаётся прочитать: %1</translation>
    </message>
    <message>
        <source>File is broken or its format is wrong</source>
        <translation>Файл повреждён или имеет неверный формат</translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <translation>не удаётся записать %1: %2</translation>
    </message>
    <message>
        <source>another file gives the same CSV file %1; neither is converted</source>
        <translation>другой файл даёт тот же CSV-файл %1; ни один из них не преобразован</translation>
    </message>
    <message>
        <source>not a trace file (.sor or .tzk)</source>
        <translation>не файл трассы (.sor или .tzk)</translation>
    </message>
    <message>
        <source>not enough memory to convert it</source>
        <translation>недостаточно памяти для его преобразования</translation>
    </message>
    <message>
        <source>the output folder is a file, not a folder</source>
        <translation>выходная папка — это файл, а не папка</translation>
    </message>
    <message>
        <source>is a folder; a folder is converted only as the argument after -oxscsv</source>
        <translation>это папка; папка преобразуется, только если стоит сразу после -oxscsv</translation>
    </message>
</context>
<context>
    <name>DevCon</name>
    <message>
        <source>No instrument is open for the measurement.</source>
        <translation>Для измерения не открыт ни один прибор.</translation>
    </message>
    <message>
        <source>The instrument announced %1 points per block; at most %2 can be measured.</source>
        <translation>Прибор сообщил о %1 точках в блоке; измерить можно не более %2.</translation>
    </message>
    <message>
        <source>The instrument cannot measure with these settings (range %1, resolution %2).</source>
        <translation>Прибор не может измерять с этими настройками (диапазон %1, разрешение %2).</translation>
    </message>
    <message>
        <source>The instrument did not answer the active fibre check.</source>
        <translation>Прибор не ответил на проверку активного волокна.</translation>
    </message>
    <message>
        <source>The instrument did not answer the connection quality check.</source>
        <translation>Прибор не ответил на проверку качества соединения.</translation>
    </message>
    <message>
        <source>The instrument did not confirm the end of the measurement.</source>
        <translation>Прибор не подтвердил окончание измерения.</translation>
    </message>
    <message>
        <source>The instrument did not send its measurement parameters.</source>
        <translation>Прибор не передал параметры измерения.</translation>
    </message>
    <message>
        <source>The instrument stopped sending data.</source>
        <translation>Прибор перестал передавать данные.</translation>
    </message>
    <message>
        <source>The instrument&apos;s reports are too short for a measurement.</source>
        <translation>Пакеты прибора слишком короткие для измерения.</translation>
    </message>
    <message>
        <source>The measurement could not be sent to the instrument.</source>
        <translation>Не удалось передать прибору команду измерения.</translation>
    </message>
    <message>
        <source>The trace-processing library lacks functions this instrument needs (%1).</source>
        <translation>В библиотеке обработки рефлектограмм нет функций, нужных этому прибору (%1).</translation>
    </message>
    <message>
        <source>These settings give %1 points per trace; at most %2 can be measured.</source>
        <translation>При этих настройках получается %1 точек рефлектограммы; измерить можно не более %2.</translation>
    </message>
</context>
<context>
    <name>DroppedBlocks</name>
    <message>
        <source>wrong size</source>
        <translation>неверный размер</translation>
    </message>
    <message>
        <source>out of order</source>
        <translation>нарушен порядок</translation>
    </message>
    <message>
        <source>left incomplete by the instrument</source>
        <translation>прибор не передал до конца</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>Unusable blocks dropped: %1 (%2).</source>
        <translation>Отброшено непригодных блоков: %1 (%2).</translation>
    </message>
</context>
<context>
    <name>InfoBox</name>
    <message>
        <source>File name</source>
        <translation>Имя файла</translation>
    </message>
    <message>
        <source>Date / time</source>
        <translation>Дата / время</translation>
    </message>
    <message>
        <source>Supplier name</source>
        <translation>Производитель</translation>
    </message>
    <message>
        <source>Mainframe model</source>
        <translation>Модель прибора</translation>
    </message>
    <message>
        <source>Mainframe S/N</source>
        <translation>Зав. № прибора</translation>
    </message>
    <message>
        <source>Optical module</source>
        <translation>Оптический модуль</translation>
    </message>
    <message>
        <source>Optical module S/N</source>
        <translation>Зав. № оптического модуля</translation>
    </message>
    <message>
        <source>Wavelength</source>
        <translation>Длина волны</translation>
    </message>
    <message>
        <source>Pulse width</source>
        <translation>Длительность импульса</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Диапазон</translation>
    </message>
    <message>
        <source>Average time</source>
        <translation>Время усреднения</translation>
    </message>
    <message>
        <source>Number of aver.</source>
        <translation>Число усреднений</translation>
    </message>
    <message>
        <source>Group index</source>
        <translation>Групповой индекс</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Заводской номер</translation>
    </message>
    <message>
        <source>R VX</source>
        <translation>R VX</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Усреднение</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Фильтр</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Режим</translation>
    </message>
    <message>
        <source>k shortening</source>
        <translation>Коэф. укорочения</translation>
    </message>
    <message>
        <source>Search...</source>
        <translation>Поиск...</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Ovix Viewer J-Mark</source>
        <translation>Ovix Viewer J-Mark</translation>
    </message>
    <message>
        <source>Connecting device</source>
        <translation>Подключение прибора</translation>
    </message>
    <message>
        <source>Do you want to create new window?</source>
        <translation>Создать новое окно?</translation>
    </message>
    <message>
        <source>Device disconnected</source>
        <translation>Прибор отключён</translation>
    </message>
    <message>
        <source>Fiber is active!</source>
        <translation>В волокне обнаружен активный сигнал!</translation>
    </message>
    <message>
        <source>Device is not calibrated. Do you want to calibrate it?</source>
        <translation>Прибор не откалиброван. Выполнить калибровку?</translation>
    </message>
    <message>
        <source>Warning!</source>
        <translation>Внимание!</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Файл</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Открыть</translation>
    </message>
    <message>
        <source>Add trace</source>
        <translation>Добавить рефлектограмму</translation>
    </message>
    <message>
        <source>Close trace</source>
        <translation>Закрыть рефлектограмму</translation>
    </message>
    <message>
        <source>Close window</source>
        <translation>Закрыть окно</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Save as...</source>
        <translation>Сохранить как...</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Печать</translation>
    </message>
    <message>
        <source>Batch print</source>
        <translation>Пакетная печать</translation>
    </message>
    <message>
        <source>Batch autoanalysis</source>
        <translation>Пакетный автоанализ</translation>
    </message>
    <message>
        <source>Recent files</source>
        <translation>Последние файлы</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>A print or a batch run is still under way.</source>
        <translation>Печать или пакетная обработка ещё не закончена.</translation>
    </message>
    <message>
        <source>Stop it and close the program?</source>
        <translation>Прервать её и закрыть программу?</translation>
    </message>
    <message>
        <source>Control</source>
        <translation>Управление</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Подключить</translation>
    </message>
    <message>
        <source>Connect ethernet</source>
        <translation>Подключить по Ethernet</translation>
    </message>
    <message>
        <source>Start measurement</source>
        <translation>Начать измерение</translation>
    </message>
    <message>
        <source>Start automeasurement</source>
        <translation>Начать автоизмерение</translation>
    </message>
    <message>
        <source>Check active fiber</source>
        <translation>Проверять активное волокно</translation>
    </message>
    <message>
        <source>Device Calibration</source>
        <translation>Калибровка прибора</translation>
    </message>
    <message>
        <source>Check connection quality</source>
        <translation>Проверять качество соединения</translation>
    </message>
    <message>
        <source>Parameters</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>View</source>
        <translation>Вид</translation>
    </message>
    <message>
        <source>Zoom in X</source>
        <translation>Увеличить по X</translation>
    </message>
    <message>
        <source>Zoom out X</source>
        <translation>Уменьшить по X</translation>
    </message>
    <message>
        <source>Zoom in Y</source>
        <translation>Увеличить по Y</translation>
    </message>
    <message>
        <source>Zoom out Y</source>
        <translation>Уменьшить по Y</translation>
    </message>
    <message>
        <source>Area zoom</source>
        <translation>Увеличить область</translation>
    </message>
    <message>
        <source>Cancel zoom</source>
        <translation>Отменить увеличение</translation>
    </message>
    <message>
        <source>Show side panel</source>
        <translation>Показать боковую панель</translation>
    </message>
    <message>
        <source>Show grid</source>
        <translation>Показать сетку</translation>
    </message>
    <message>
        <source>Attenuation 2P</source>
        <translation>Затухание 2Т</translation>
    </message>
    <message>
        <source>Attenuation 5P</source>
        <translation>Затухание 5Т</translation>
    </message>
    <message>
        <source>Losses 2PA</source>
        <translation>Потери 2ТА</translation>
    </message>
    <message>
        <source>Losses LSA</source>
        <translation>Потери МНК</translation>
    </message>
    <message>
        <source>Return losses (ORL)</source>
        <translation>Обратные потери (ORL)</translation>
    </message>
    <message>
        <source>Reflection coefficient (REF)</source>
        <translation>Коэффициент отражения (REF)</translation>
    </message>
    <message>
        <source>Analysis</source>
        <translation>Анализ</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Режим</translation>
    </message>
    <message>
        <source>Autoanalysis</source>
        <translation>Автоанализ</translation>
    </message>
    <message>
        <source>Show event table</source>
        <translation>Показать таблицу событий</translation>
    </message>
    <message>
        <source>Show cable map</source>
        <translation>Показать карту кабеля</translation>
    </message>
    <message>
        <source>Shortening coefficient...</source>
        <translation>Коэффициент укорочения...</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Фильтр</translation>
    </message>
    <message>
        <source>Logarithmical scale</source>
        <translation>Логарифмическая шкала</translation>
    </message>
    <message>
        <source>Windows</source>
        <translation>Окна</translation>
    </message>
    <message>
        <source>Cascade windows</source>
        <translation>Расположить каскадом</translation>
    </message>
    <message>
        <source>Tile windows</source>
        <translation>Расположить мозаикой</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Справка</translation>
    </message>
    <message>
        <source>Show help</source>
        <translation>Показать справку</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Язык</translation>
    </message>
    <message>
        <source>About</source>
        <translation>О программе</translation>
    </message>
    <message>
        <source>Previous file</source>
        <translation>Предыдущий файл</translation>
    </message>
    <message>
        <source>Next file</source>
        <translation>Следующий файл</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <translation>Не удаётся прочитать %1: %2</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Открыть файл</translation>
    </message>
    <message>
        <source>The help file %1 is missing.</source>
        <translation>Файл справки %1 отсутствует.</translation>
    </message>
    <message>
        <source>The help file %1 could not be opened.</source>
        <translation>Не удалось открыть файл справки %1.</translation>
    </message>
    <message>
        <source>No web browser was found to show the help. Open this page in a browser by hand:
%1</source>
        <translation>Не найден веб-браузер для показа справки. Откройте эту страницу в браузере вручную:
%1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>The USB instrument was released: the network instrument takes its place.</source>
        <translation>USB-прибор отключён от программы: его место занимает сетевой прибор.</translation>
    </message>
    <message>
        <source>Saved: %1</source>
        <translation>Сохранено: %1</translation>
    </message>
</context>
<context>
    <name>OperatorsWidget</name>
    <message>
        <source>Edit operators</source>
        <translation>Редактирование списка операторов</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Enter new operator</source>
        <translation>Новый оператор</translation>
    </message>
    <message>
        <source>Operator:</source>
        <translation>Оператор:</translation>
    </message>
    <message>
        <source>Edit operator</source>
        <translation>Изменение оператора</translation>
    </message>
</context>
<context>
    <name>OvixViewer</name>
    <message>
        <source>%1 cannot be started: %2</source>
        <translation>не удаётся запустить %1: %2</translation>
    </message>
</context>
<context>
    <name>OvixDevice</name>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Warning!</source>
        <translation>Внимание!</translation>
    </message>
    <message>
        <source>Unable to connect device</source>
        <translation>Не удалось подключить прибор</translation>
    </message>
    <message>
        <source>Unable to connect device %1</source>
        <translation>Не удалось подключить прибор %1</translation>
    </message>
    <message>
        <source>The instrument sends datagrams of %1 bytes; this program receives even sizes from %2 to %3 bytes.</source>
        <translation>Прибор передаёт датаграммы по %1 байт; программа принимает датаграммы чётного размера от %2 до %3 байт.</translation>
    </message>
</context>
<context>
    <name>Parameters</name>
    <message>
        <source>File parameters</source>
        <translation>Параметры файла</translation>
    </message>
    <message>
        <source>General information</source>
        <translation>Общие сведения</translation>
    </message>
    <message>
        <source>Date / time</source>
        <translation>Дата / время</translation>
    </message>
    <message>
        <source>Cable</source>
        <translation>Кабель</translation>
    </message>
    <message>
        <source>Fiber</source>
        <translation>Волокно</translation>
    </message>
    <message>
        <source>Fiber type</source>
        <translation>Тип волокна</translation>
    </message>
    <message>
        <source>Originating location</source>
        <translation>Начальный пункт</translation>
    </message>
    <message>
        <source>Terminating location</source>
        <translation>Конечный пункт</translation>
    </message>
    <message>
        <source>Condition</source>
        <translation>Состояние</translation>
    </message>
    <message>
        <source>Trace type</source>
        <translation>Тип рефлектограммы</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>Оператор</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Комментарий</translation>
    </message>
    <message>
        <source>Parameters</source>
        <translation>Параметры</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Измерение</translation>
    </message>
    <message>
        <source>Wavelength</source>
        <translation>Длина волны</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Диапазон</translation>
    </message>
    <message>
        <source>Pulse width</source>
        <translation>Длительность импульса</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Разрешение</translation>
    </message>
    <message>
        <source>Averaging time</source>
        <translation>Время усреднения</translation>
    </message>
    <message>
        <source>Number of averages</source>
        <translation>Число усреднений</translation>
    </message>
    <message>
        <source>Group index</source>
        <translation>Групповой индекс</translation>
    </message>
    <message>
        <source>High resolution</source>
        <translation>Высокое разрешение</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Вкл.</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Выкл.</translation>
    </message>
    <message>
        <source>Autoanalysis</source>
        <translation>Автоанализ</translation>
    </message>
    <message>
        <source>Attenuation</source>
        <translation>Затухание</translation>
    </message>
    <message>
        <source>dB</source>
        <translation>дБ</translation>
    </message>
    <message>
        <source>Reflectance</source>
        <translation>Отражение</translation>
    </message>
    <message>
        <source>Fiber end</source>
        <translation>Конец волокна</translation>
    </message>
    <message>
        <source>Backscatter coefficient</source>
        <translation>Коэффициент обратного рассеяния</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Прибор</translation>
    </message>
    <message>
        <source>Supplier name</source>
        <translation>Производитель</translation>
    </message>
    <message>
        <source>Mainframe model</source>
        <translation>Модель прибора</translation>
    </message>
    <message>
        <source>Mainframe S/N</source>
        <translation>Зав. № прибора</translation>
    </message>
    <message>
        <source>Optical module</source>
        <translation>Оптический модуль</translation>
    </message>
    <message>
        <source>Optical module S/N</source>
        <translation>Зав. № оптического модуля</translation>
    </message>
    <message>
        <source>Software revision</source>
        <translation>Версия ПО</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Другое</translation>
    </message>
    <message>
        <source>Template</source>
        <translation>Шаблон</translation>
    </message>
    <message>
        <source>Autosave</source>
        <translation>Автосохранение</translation>
    </message>
    <message>
        <source>File name template</source>
        <translation>Шаблон имени файла</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Заголовок</translation>
    </message>
    <message>
        <source>Wave length</source>
        <translation>Длина волны</translation>
    </message>
    <message>
        <source>Average time</source>
        <translation>Время усреднения</translation>
    </message>
    <message>
        <source>Full file name</source>
        <translation>Полное имя файла</translation>
    </message>
    <message>
        <source>Autosave folder</source>
        <translation>Папка автосохранения</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>XXXXNM</source>
        <translation>XXXXNM</translation>
    </message>
    <message>
        <source>XXKM</source>
        <translation>XXKM</translation>
    </message>
    <message>
        <source>XXNS</source>
        <translation>XXNS</translation>
    </message>
    <message>
        <source>XM</source>
        <translation>XM</translation>
    </message>
    <message>
        <source>XXS</source>
        <translation>XXS</translation>
    </message>
    <message>
        <source>Select autosave directory</source>
        <translation>Выбор папки автосохранения</translation>
    </message>
</context>
<context>
    <name>PdfReportFile</name>
    <message>
        <source>the pages could not be drawn</source>
        <translation>не удалось нарисовать страницы</translation>
    </message>
</context>
<context>
    <name>PrintWidget</name>
    <message>
        <source>Control codes:
%P - page number
%D - date
%T - time
%R - date/time
%% - %</source>
        <translation>Управляющие коды:
%P - номер страницы
%D - дата
%T - время
%R - дата/время
%% - %</translation>
    </message>
    <message>
        <source>Trace</source>
        <translation>Рефлектограмма</translation>
    </message>
    <message>
        <source>Event table</source>
        <translation>Таблица событий</translation>
    </message>
    <message>
        <source>Page Break</source>
        <translation>Разрыв страницы</translation>
    </message>
    <message>
        <source>Analysis thresholds</source>
        <translation>Пороги анализа</translation>
    </message>
    <message>
        <source>Measure parameters</source>
        <translation>Параметры измерения</translation>
    </message>
    <message>
        <source>Markers</source>
        <translation>Маркеры</translation>
    </message>
    <message>
        <source>Device</source>
        <translation>Прибор</translation>
    </message>
    <message>
        <source>Work information</source>
        <translation>Сведения о работе</translation>
    </message>
    <message>
        <source>Trace analysis</source>
        <translation>Анализ рефлектограммы</translation>
    </message>
    <message>
        <source>Cable</source>
        <translation>Кабель</translation>
    </message>
    <message>
        <source>Print...</source>
        <translation>Печать...</translation>
    </message>
    <message>
        <source>Fit width</source>
        <translation>По ширине</translation>
    </message>
    <message>
        <source>500%</source>
        <translation>500%</translation>
    </message>
    <message>
        <source>200%</source>
        <translation>200%</translation>
    </message>
    <message>
        <source>150%</source>
        <translation>150%</translation>
    </message>
    <message>
        <source>100%</source>
        <translation>100%</translation>
    </message>
    <message>
        <source>75%</source>
        <translation>75%</translation>
    </message>
    <message>
        <source>50%</source>
        <translation>50%</translation>
    </message>
    <message>
        <source>25%</source>
        <translation>25%</translation>
    </message>
    <message>
        <source>10%</source>
        <translation>10%</translation>
    </message>
    <message>
        <source>Windows</source>
        <translation>Окна</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Выбрать все</translation>
    </message>
    <message>
        <source>Deselect All</source>
        <translation>Снять выбор</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Отчёт</translation>
    </message>
    <message>
        <source>Page settings</source>
        <translation>Параметры страницы</translation>
    </message>
    <message>
        <source>Header</source>
        <translation>Верхний колонтитул</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>Footer</source>
        <translation>Нижний колонтитул</translation>
    </message>
    <message>
        <source>Graphic</source>
        <translation>График</translation>
    </message>
    <message>
        <source>User scale</source>
        <translation>Масштаб пользователя</translation>
    </message>
    <message>
        <source>Events</source>
        <translation>События</translation>
    </message>
    <message>
        <source>Event marks on the trace plot of the full report. The plots of a compact report show none.</source>
        <translation>Отметки событий на графике рефлектограммы в полном отчёте. На графиках компактного отчёта их нет.</translation>
    </message>
    <message>
        <source>Grid</source>
        <translation>Сетка</translation>
    </message>
    <message>
        <source>Page margins</source>
        <translation>Поля страницы</translation>
    </message>
    <message>
        <source>Left</source>
        <translation>Слева</translation>
    </message>
    <message>
        <source>mm</source>
        <translation>мм</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Справа</translation>
    </message>
    <message>
        <source>Top</source>
        <translation>Сверху</translation>
    </message>
    <message>
        <source>Bottom</source>
        <translation>Снизу</translation>
    </message>
    <message>
        <source>Compact report</source>
        <translation>Компактный отчёт</translation>
    </message>
    <message>
        <source>Up</source>
        <translation>Вверх</translation>
    </message>
    <message>
        <source>Down</source>
        <translation>Вниз</translation>
    </message>
    <message>
        <source>Add break</source>
        <translation>Добавить разрыв</translation>
    </message>
    <message>
        <source>Delete break</source>
        <translation>Удалить разрыв</translation>
    </message>
    <message>
        <source>Page setup</source>
        <translation>Настройка страницы</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Печать</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>The print settings could not be saved: %1</source>
        <translation>Не удалось сохранить параметры печати: %1</translation>
    </message>
    <message>
        <source>0/0</source>
        <translation>0/0</translation>
    </message>
    <message>
        <source>%1/%2</source>
        <translation>%1/%2</translation>
    </message>
    <message>
        <source>The report could not be printed.</source>
        <translation>Не удалось напечатать отчёт.</translation>
    </message>
    <message>
        <source>Printer</source>
        <translation>Принтер</translation>
    </message>
    <message>
        <source>PDF file</source>
        <translation>Файл PDF</translation>
    </message>
    <message>
        <source>report</source>
        <translation>отчёт</translation>
    </message>
    <message>
        <source>Print to PDF file</source>
        <translation>Печать в файл PDF</translation>
    </message>
    <message>
        <source>PDF files (*.pdf)</source>
        <translation>Файлы PDF (*.pdf)</translation>
    </message>
    <message>
        <source>The report could not be written to %1:
%2</source>
        <translation>Не удалось записать отчёт в файл %1:
%2</translation>
    </message>
</context>
<context>
    <name>ProgramSettings</name>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>The settings folder %1 cannot be created.</source>
        <translation>Не удаётся создать папку настроек %1.</translation>
    </message>
    <message>
        <source>The file %1 cannot be written: %2</source>
        <translation>Не удаётся записать файл %1: %2</translation>
    </message>
    <message>
        <source>The file %1 cannot be read: %2</source>
        <translation>Не удаётся прочитать файл %1: %2</translation>
    </message>
    <message>
        <source>The file %1 is too large to be a settings file.</source>
        <translation>Файл %1 слишком велик для файла настроек.</translation>
    </message>
    <message>
        <source>The settings file %1 is damaged (%2).</source>
        <translation>Файл настроек %1 повреждён (%2).</translation>
    </message>
    <message>
        <source>Default values are used for what is damaged.</source>
        <translation>Вместо повреждённых значений взяты значения по умолчанию.</translation>
    </message>
    <message>
        <source>Default values are used for what is damaged; the damaged file could not be kept as %1: %2</source>
        <translation>Вместо повреждённых значений взяты значения по умолчанию; сохранить повреждённый файл как %1 не удалось: %2</translation>
    </message>
    <message>
        <source>Default values are used for what is damaged; the damaged file is kept as %1.</source>
        <translation>Вместо повреждённых значений взяты значения по умолчанию; повреждённый файл сохранён как %1.</translation>
    </message>
    <message>
        <source>It is kept as %1.</source>
        <translation>Он сохранён как %1.</translation>
    </message>
    <message>
        <source>It could not be kept as %1: %2</source>
        <translation>Сохранить его как %1 не удалось: %2</translation>
    </message>
    <message>
        <source>The file %1 cannot be read (%2).</source>
        <translation>Не удаётся прочитать файл %1 (%2).</translation>
    </message>
    <message>
        <source>Default values are used.</source>
        <translation>Взяты значения по умолчанию.</translation>
    </message>
    <message>
        <source>Default values are used; the file is left as it is, and changes are not saved in it.</source>
        <translation>Взяты значения по умолчанию; файл оставлен как есть, и изменения в него не записываются.</translation>
    </message>
    <message>
        <source>The file %1 is not written: it could not be read at start and is left as it is.</source>
        <translation>Файл %1 не записан: при запуске его не удалось прочитать, и он оставлен как есть.</translation>
    </message>
</context>
<context>
    <name>SettingsDamage</name>
    <message>
        <source>its content is not recognised</source>
        <translation>его содержимое не распознано</translation>
    </message>
    <message>
        <source>it ends too early</source>
        <translation>он обрывается раньше, чем должен</translation>
    </message>
    <message>
        <source>values that cannot be used: %1</source>
        <translation>непригодные значения: %1</translation>
    </message>
    <message>
        <source>cable identifiers</source>
        <translation>идентификаторы кабелей</translation>
    </message>
    <message>
        <source>fibre identifiers</source>
        <translation>идентификаторы волокон</translation>
    </message>
    <message>
        <source>originating locations</source>
        <translation>начальные пункты</translation>
    </message>
    <message>
        <source>terminating locations</source>
        <translation>конечные пункты</translation>
    </message>
    <message>
        <source>recent files</source>
        <translation>последние файлы</translation>
    </message>
    <message>
        <source>last folder</source>
        <translation>последняя папка</translation>
    </message>
    <message>
        <source>program folder</source>
        <translation>папка программы</translation>
    </message>
    <message>
        <source>last range</source>
        <translation>последний диапазон</translation>
    </message>
    <message>
        <source>last pulse width</source>
        <translation>последняя длительность импульса</translation>
    </message>
    <message>
        <source>last averaging time</source>
        <translation>последнее время усреднения</translation>
    </message>
    <message>
        <source>group index</source>
        <translation>групповой индекс</translation>
    </message>
    <message>
        <source>loss threshold</source>
        <translation>порог потерь</translation>
    </message>
    <message>
        <source>reflectance threshold</source>
        <translation>порог отражения</translation>
    </message>
    <message>
        <source>end-of-fibre threshold</source>
        <translation>порог конца волокна</translation>
    </message>
    <message>
        <source>backscatter coefficient</source>
        <translation>коэффициент обратного рассеяния</translation>
    </message>
    <message>
        <source>operator</source>
        <translation>оператор</translation>
    </message>
    <message>
        <source>last resolution</source>
        <translation>последнее разрешение</translation>
    </message>
    <message>
        <source>calculation mode</source>
        <translation>режим расчёта</translation>
    </message>
    <message>
        <source>group indices of the wavelengths</source>
        <translation>групповые индексы длин волн</translation>
    </message>
    <message>
        <source>last wavelength</source>
        <translation>последняя длина волны</translation>
    </message>
    <message>
        <source>version</source>
        <translation>версия</translation>
    </message>
    <message>
        <source>template title</source>
        <translation>заголовок шаблона</translation>
    </message>
    <message>
        <source>template switches</source>
        <translation>переключатели шаблона</translation>
    </message>
    <message>
        <source>autosave folder</source>
        <translation>папка автосохранения</translation>
    </message>
    <message>
        <source>operator names</source>
        <translation>имена операторов</translation>
    </message>
    <message>
        <source>chosen operator</source>
        <translation>выбранный оператор</translation>
    </message>
</context>
<context>
    <name>ShorteningDialog</name>
    <message>
        <source>Shortening coefficient</source>
        <translation>Коэффициент укорочения</translation>
    </message>
    <message>
        <source>Enter shortening coefficient</source>
        <translation>Введите коэффициент укорочения</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Invalid input</source>
        <translation>Неверный ввод</translation>
    </message>
    <message>
        <source>Shortening coefficient must be between 1 and 4</source>
        <translation>Коэффициент укорочения должен быть от 1 до 4</translation>
    </message>
</context>
<context>
    <name>SorReader</name>
    <message>
        <source>the file is empty</source>
        <translation>файл пуст</translation>
    </message>
    <message>
        <source>SR-4731 revision 1 files are not supported</source>
        <translation>файлы SR-4731 версии 1 не поддерживаются</translation>
    </message>
    <message>
        <source>not an SR-4731 revision 2 file</source>
        <translation>это не файл SR-4731 версии 2</translation>
    </message>
    <message>
        <source>the %1 block is missing</source>
        <translation>нет блока %1</translation>
    </message>
    <message>
        <source>the file ends inside the %1 block</source>
        <translation>файл обрывается внутри блока %1</translation>
    </message>
    <message>
        <source>a data spacing of %1, below %2 (points closer than about 1 mm)</source>
        <translation>шаг данных %1, меньше %2 (точки ближе примерно 1 мм)</translation>
    </message>
    <message>
        <source>fewer than %1 data points</source>
        <translation>меньше %1 точек данных</translation>
    </message>
    <message>
        <source>every data point has the same level</source>
        <translation>все точки данных имеют один и тот же уровень</translation>
    </message>
    <message>
        <source>a group index of %1, outside 1.0 to 2.0</source>
        <translation>групповой индекс %1 вне пределов от 1,0 до 2,0</translation>
    </message>
    <message>
        <source>a pulse width of %1 ns</source>
        <translation>длительность импульса %1 нс</translation>
    </message>
    <message>
        <source>%1 data points are counted but only %2 are stored</source>
        <translation>указано точек: %1, а сохранено только %2</translation>
    </message>
    <message>
        <source>%1 key events are counted but only %2 are stored</source>
        <translation>указано событий: %1, а сохранено только %2</translation>
    </message>
</context>
<context>
    <name>Sorfile</name>
    <message>
        <source>Date/time</source>
        <translation>Дата/время</translation>
    </message>
    <message>
        <source>Supplier name</source>
        <translation>Производитель</translation>
    </message>
    <message>
        <source>Mainframe model</source>
        <translation>Модель прибора</translation>
    </message>
    <message>
        <source>Mainframe S/N</source>
        <translation>Зав. № прибора</translation>
    </message>
    <message>
        <source>Plug-in model</source>
        <translation>Модель модуля</translation>
    </message>
    <message>
        <source>Plug-in S/N</source>
        <translation>Зав. № модуля</translation>
    </message>
    <message>
        <source>Wavelength</source>
        <translation>Длина волны</translation>
    </message>
    <message>
        <source>Pulse width</source>
        <translation>Длительность импульса</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Диапазон</translation>
    </message>
    <message>
        <source>Group index</source>
        <translation>Групповой индекс</translation>
    </message>
    <message>
        <source>Cable</source>
        <translation>Кабель</translation>
    </message>
    <message>
        <source>Fiber</source>
        <translation>Волокно</translation>
    </message>
    <message>
        <source>Fiber type</source>
        <translation>Тип волокна</translation>
    </message>
    <message>
        <source>Originating loc.</source>
        <translation>Начальный пункт</translation>
    </message>
    <message>
        <source>Terminating loc.</source>
        <translation>Конечный пункт</translation>
    </message>
    <message>
        <source>Condition</source>
        <translation>Состояние</translation>
    </message>
    <message>
        <source>Trace type</source>
        <translation>Тип рефлектограммы</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>Оператор</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Комментарий</translation>
    </message>
    <message>
        <source>Average time</source>
        <translation>Время усреднения</translation>
    </message>
    <message>
        <source>Cursor A</source>
        <translation>Курсор A</translation>
    </message>
    <message>
        <source>Cursor B</source>
        <translation>Курсор B</translation>
    </message>
    <message>
        <source>Calc. mode</source>
        <translation>Режим расчёта</translation>
    </message>
    <message>
        <source>Result</source>
        <translation>Результат</translation>
    </message>
    <message>
        <source>1.2 km</source>
        <translation>1,2 км</translation>
    </message>
    <message>
        <source>2.5 km</source>
        <translation>2,5 км</translation>
    </message>
    <message>
        <source>5 km</source>
        <translation>5 км</translation>
    </message>
    <message>
        <source>10 km</source>
        <translation>10 км</translation>
    </message>
    <message>
        <source>20 km</source>
        <translation>20 км</translation>
    </message>
    <message>
        <source>40 km</source>
        <translation>40 км</translation>
    </message>
    <message>
        <source>80 km</source>
        <translation>80 км</translation>
    </message>
    <message>
        <source>160 km</source>
        <translation>160 км</translation>
    </message>
    <message>
        <source>1_2KM</source>
        <translation>1_2KM</translation>
    </message>
    <message>
        <source>2_5KM</source>
        <translation>2_5KM</translation>
    </message>
    <message>
        <source>5KM</source>
        <translation>5KM</translation>
    </message>
    <message>
        <source>10KM</source>
        <translation>10KM</translation>
    </message>
    <message>
        <source>20KM</source>
        <translation>20KM</translation>
    </message>
    <message>
        <source>40KM</source>
        <translation>40KM</translation>
    </message>
    <message>
        <source>80KM</source>
        <translation>80KM</translation>
    </message>
    <message>
        <source>160KM</source>
        <translation>160KM</translation>
    </message>
    <message>
        <source>0.3 km</source>
        <translation>0,3 км</translation>
    </message>
    <message>
        <source>0.6 km</source>
        <translation>0,6 км</translation>
    </message>
    <message>
        <source>0_3KM</source>
        <translation>0_3KM</translation>
    </message>
    <message>
        <source>0_6KM</source>
        <translation>0_6KM</translation>
    </message>
    <message>
        <source>0.4 m</source>
        <translation>0,4 м</translation>
    </message>
    <message>
        <source>0.8 m</source>
        <translation>0,8 м</translation>
    </message>
    <message>
        <source>1.2 m</source>
        <translation>1,2 м</translation>
    </message>
    <message>
        <source>2.5 m</source>
        <translation>2,5 м</translation>
    </message>
    <message>
        <source>5 m</source>
        <translation>5 м</translation>
    </message>
    <message>
        <source>10 m</source>
        <translation>10 м</translation>
    </message>
    <message>
        <source>20 m</source>
        <translation>20 м</translation>
    </message>
    <message>
        <source>40 m</source>
        <translation>40 м</translation>
    </message>
    <message>
        <source>0_4M</source>
        <translation>0_4M</translation>
    </message>
    <message>
        <source>0_8M</source>
        <translation>0_8M</translation>
    </message>
    <message>
        <source>1_2M</source>
        <translation>1_2M</translation>
    </message>
    <message>
        <source>2_5M</source>
        <translation>2_5M</translation>
    </message>
    <message>
        <source>5M</source>
        <translation>5M</translation>
    </message>
    <message>
        <source>10M</source>
        <translation>10M</translation>
    </message>
    <message>
        <source>20M</source>
        <translation>20M</translation>
    </message>
    <message>
        <source>40M</source>
        <translation>40M</translation>
    </message>
    <message>
        <source>0.1 m</source>
        <translation>0,1 м</translation>
    </message>
    <message>
        <source>0.2 m</source>
        <translation>0,2 м</translation>
    </message>
    <message>
        <source>0_1M</source>
        <translation>0_1M</translation>
    </message>
    <message>
        <source>0_2M</source>
        <translation>0_2M</translation>
    </message>
    <message>
        <source>0.05 m</source>
        <translation>0,05 м</translation>
    </message>
    <message>
        <source>0_05M</source>
        <translation>0_05M</translation>
    </message>
    <message>
        <source>live</source>
        <translation>реальное время</translation>
    </message>
    <message>
        <source>15 s</source>
        <translation>15 с</translation>
    </message>
    <message>
        <source>30 s</source>
        <translation>30 с</translation>
    </message>
    <message>
        <source>1 min</source>
        <translation>1 мин</translation>
    </message>
    <message>
        <source>2 min</source>
        <translation>2 мин</translation>
    </message>
    <message>
        <source>3 min</source>
        <translation>3 мин</translation>
    </message>
    <message>
        <source>5 min</source>
        <translation>5 мин</translation>
    </message>
    <message>
        <source>10 min</source>
        <translation>10 мин</translation>
    </message>
    <message>
        <source>LIVE</source>
        <translation>LIVE</translation>
    </message>
    <message>
        <source>15S</source>
        <translation>15S</translation>
    </message>
    <message>
        <source>30S</source>
        <translation>30S</translation>
    </message>
    <message>
        <source>1MIN</source>
        <translation>1MIN</translation>
    </message>
    <message>
        <source>2MIN</source>
        <translation>2MIN</translation>
    </message>
    <message>
        <source>3MIN</source>
        <translation>3MIN</translation>
    </message>
    <message>
        <source>5MIN</source>
        <translation>5MIN</translation>
    </message>
    <message>
        <source>10MIN</source>
        <translation>10MIN</translation>
    </message>
    <message>
        <source>m</source>
        <translation>м</translation>
    </message>
    <message>
        <source>km</source>
        <translation>км</translation>
    </message>
    <message>
        <source>s</source>
        <translation>с</translation>
    </message>
    <message>
        <source>nm</source>
        <translation>нм</translation>
    </message>
    <message>
        <source>us</source>
        <translation>мкс</translation>
    </message>
    <message>
        <source>ns</source>
        <translation>нс</translation>
    </message>
    <message>
        <source>NM</source>
        <translation>NM</translation>
    </message>
    <message>
        <source>NS</source>
        <translation>NS</translation>
    </message>
    <message>
        <source>File name</source>
        <translation>Имя файла</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Разрешение</translation>
    </message>
    <message>
        <source>Attenuation thr.</source>
        <translation>Порог затухания</translation>
    </message>
    <message>
        <source>Reflectance thr.</source>
        <translation>Порог отражения</translation>
    </message>
    <message>
        <source>Fiber end thr.</source>
        <translation>Порог конца волокна</translation>
    </message>
    <message>
        <source>Backscatter coeff.</source>
        <translation>Коэф. обратного рассеяния</translation>
    </message>
    <message>
        <source>A -&gt; B</source>
        <translation>A -&gt; B</translation>
    </message>
    <message>
        <source>LSA</source>
        <translation>LSA</translation>
    </message>
    <message>
        <source>ORL</source>
        <translation>ORL</translation>
    </message>
    <message>
        <source>Software rev.</source>
        <translation>Версия ПО</translation>
    </message>
    <message>
        <source>Other inf.</source>
        <translation>Прочее</translation>
    </message>
    <message>
        <source>Fiber length</source>
        <translation>Длина волокна</translation>
    </message>
    <message>
        <source>End to end loss</source>
        <translation>Полные потери</translation>
    </message>
    <message>
        <source>Total ORL</source>
        <translation>Полные обратные потери</translation>
    </message>
    <message>
        <source>Total length</source>
        <translation>Полная длина</translation>
    </message>
    <message>
        <source>dB</source>
        <translation>дБ</translation>
    </message>
    <message>
        <source>dB/km</source>
        <translation>дБ/км</translation>
    </message>
    <message>
        <source>Error!</source>
        <translation>Ошибка!</translation>
    </message>
    <message>
        <source>New measurement</source>
        <translation>Новое измерение</translation>
    </message>
</context>
<context>
    <name>TZKWindow</name>
    <message>
        <source>Save file as</source>
        <translation>Сохранить файл как</translation>
    </message>
</context>
<context>
    <name>TzkReader</name>
    <message>
        <source>the file is empty</source>
        <translation>файл пуст</translation>
    </message>
    <message>
        <source>a field holds a value outside the format&apos;s ranges (%1)</source>
        <translation>значение поля вне допустимых пределов формата (%1)</translation>
    </message>
    <message>
        <source>the shortening segments cannot be used (%1)</source>
        <translation>сегменты укорочения непригодны (%1)</translation>
    </message>
</context>
<context>
    <name>TraceDocument</name>
    <message>
        <source>File is broken or its format is wrong</source>
        <translation>Файл повреждён или имеет неверный формат</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>TraceLibrary</name>
    <message>
        <source>The trace-processing library could not be loaded from %1:
%2</source>
        <translation>Не удалось загрузить библиотеку обработки рефлектограмм из %1:
%2</translation>
    </message>
    <message>
        <source>The trace-processing library %1 lacks the functions %2.</source>
        <translation>В библиотеке обработки рефлектограмм %1 нет функций %2.</translation>
    </message>
</context>
<context>
    <name>Tzkfile</name>
    <message>
        <source>File name</source>
        <translation>Имя файла</translation>
    </message>
    <message>
        <source>Supplier name</source>
        <translation>Производитель</translation>
    </message>
    <message>
        <source>Serial number</source>
        <translation>Заводской номер</translation>
    </message>
    <message>
        <source>R VX</source>
        <translation>R VX</translation>
    </message>
    <message>
        <source>Pulse width</source>
        <translation>Длительность импульса</translation>
    </message>
    <message>
        <source>Range</source>
        <translation>Диапазон</translation>
    </message>
    <message>
        <source>Average</source>
        <translation>Усреднение</translation>
    </message>
    <message>
        <source>Filter</source>
        <translation>Фильтр</translation>
    </message>
    <message>
        <source>Mode</source>
        <translation>Режим</translation>
    </message>
    <message>
        <source>k shortening</source>
        <translation>Коэф. укорочения</translation>
    </message>
    <message>
        <source>Cursor A</source>
        <translation>Курсор A</translation>
    </message>
    <message>
        <source>Cursor B</source>
        <translation>Курсор B</translation>
    </message>
    <message>
        <source>A-&gt;B</source>
        <translation>A-&gt;B</translation>
    </message>
    <message>
        <source>Error!</source>
        <translation>Ошибка!</translation>
    </message>
    <message>
        <source>File is broken or its format is wrong</source>
        <translation>Файл повреждён или имеет неверный формат</translation>
    </message>
    <message>
        <source>On</source>
        <translation>Вкл.</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Выкл.</translation>
    </message>
    <message>
        <source>km</source>
        <translation>км</translation>
    </message>
    <message>
        <source>m</source>
        <translation>м</translation>
    </message>
    <message>
        <source>not enough memory</source>
        <translation>недостаточно памяти</translation>
    </message>
</context>
<context>
    <name>myutils</name>
    <message>
        <source>nm</source>
        <translation>нм</translation>
    </message>
    <message>
        <source>1310 nm</source>
        <translation>1310 нм</translation>
    </message>
    <message>
        <source>1550 nm</source>
        <translation>1550 нм</translation>
    </message>
    <message>
        <source>1625 nm</source>
        <translation>1625 нм</translation>
    </message>
    <message>
        <source>1490 nm</source>
        <translation>1490 нм</translation>
    </message>
    <message>
        <source>1310+1550 nm</source>
        <translation>1310+1550 нм</translation>
    </message>
    <message>
        <source>1.2 km</source>
        <translation>1,2 км</translation>
    </message>
    <message>
        <source>2.5 km</source>
        <translation>2,5 км</translation>
    </message>
    <message>
        <source>5 km</source>
        <translation>5 км</translation>
    </message>
    <message>
        <source>10 km</source>
        <translation>10 км</translation>
    </message>
    <message>
        <source>20 km</source>
        <translation>20 км</translation>
    </message>
    <message>
        <source>40 km</source>
        <translation>40 км</translation>
    </message>
    <message>
        <source>80 km</source>
        <translation>80 км</translation>
    </message>
    <message>
        <source>160 km</source>
        <translation>160 км</translation>
    </message>
    <message>
        <source>0.3 km</source>
        <translation>0,3 км</translation>
    </message>
    <message>
        <source>0.6 km</source>
        <translation>0,6 км</translation>
    </message>
    <message>
        <source>4 ns</source>
        <translation>4 нс</translation>
    </message>
    <message>
        <source>10 ns</source>
        <translation>10 нс</translation>
    </message>
    <message>
        <source>30 ns</source>
        <translation>30 нс</translation>
    </message>
    <message>
        <source>100 ns</source>
        <translation>100 нс</translation>
    </message>
    <message>
        <source>300 ns</source>
        <translation>300 нс</translation>
    </message>
    <message>
        <source>1 us</source>
        <translation>1 мкс</translation>
    </message>
    <message>
        <source>3 us</source>
        <translation>3 мкс</translation>
    </message>
    <message>
        <source>10 us</source>
        <translation>10 мкс</translation>
    </message>
    <message>
        <source>20 us</source>
        <translation>20 мкс</translation>
    </message>
    <message>
        <source>0.4 m</source>
        <translation>0,4 м</translation>
    </message>
    <message>
        <source>0.8 m</source>
        <translation>0,8 м</translation>
    </message>
    <message>
        <source>1.2 m</source>
        <translation>1,2 м</translation>
    </message>
    <message>
        <source>2.5 m</source>
        <translation>2,5 м</translation>
    </message>
    <message>
        <source>5 m</source>
        <translation>5 м</translation>
    </message>
    <message>
        <source>10 m</source>
        <translation>10 м</translation>
    </message>
    <message>
        <source>20 m</source>
        <translation>20 м</translation>
    </message>
    <message>
        <source>40 m</source>
        <translation>40 м</translation>
    </message>
    <message>
        <source>0.1 m</source>
        <translation>0,1 м</translation>
    </message>
    <message>
        <source>0.2 m</source>
        <translation>0,2 м</translation>
    </message>
    <message>
        <source>0.05 m</source>
        <translation>0,05 м</translation>
    </message>
    <message>
        <source>live</source>
        <translation>реальное время</translation>
    </message>
    <message>
        <source>15 s</source>
        <translation>15 с</translation>
    </message>
    <message>
        <source>30 s</source>
        <translation>30 с</translation>
    </message>
    <message>
        <source>1 min</source>
        <translation>1 мин</translation>
    </message>
    <message>
        <source>2 min</source>
        <translation>2 мин</translation>
    </message>
    <message>
        <source>3 min</source>
        <translation>3 мин</translation>
    </message>
    <message>
        <source>5 min</source>
        <translation>5 мин</translation>
    </message>
    <message>
        <source>10 min</source>
        <translation>10 мин</translation>
    </message>
    <message>
        <source>[G.651] Multimode</source>
        <translation>[G.651] Многомодовое</translation>
    </message>
    <message>
        <source>[G.652] Conventional SMF</source>
        <translation>[G.652] Стандартное одномодовое</translation>
    </message>
    <message>
        <source>[G.653] Dispersion shifted SMF</source>
        <translation>[G.653] Одномодовое со смещённой дисперсией</translation>
    </message>
    <message>
        <source>[G.655] Non-zero dispersion shifted SMF</source>
        <translation>[G.655] Одномодовое с ненулевой смещённой дисперсией</translation>
    </message>
    <message>
        <source>Backing</source>
        <translation>Резервное</translation>
    </message>
    <message>
        <source>Repair</source>
        <translation>Ремонт</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Другое</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>Стандартная</translation>
    </message>
    <message>
        <source>Reverse</source>
        <translation>Обратная</translation>
    </message>
    <message>
        <source>Difference</source>
        <translation>Разностная</translation>
    </message>
    <message>
        <source>Reference</source>
        <translation>Эталонная</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Тип</translation>
    </message>
    <message>
        <source>Loss, dB</source>
        <translation>Потери, дБ</translation>
    </message>
    <message>
        <source>Att. coeff., dB/km</source>
        <translation>Коэф. зат., дБ/км</translation>
    </message>
    <message>
        <source>Distance, km</source>
        <translation>Расстояние, км</translation>
    </message>
    <message>
        <source>Reflect., dB</source>
        <translation>Отраж., дБ</translation>
    </message>
    <message>
        <source>Start, km</source>
        <translation>Начало, км</translation>
    </message>
    <message>
        <source>End, km</source>
        <translation>Конец, км</translation>
    </message>
    <message>
        <source>Shortening coefficient</source>
        <translation>Коэффициент укорочения</translation>
    </message>
    <message>
        <source>Comment</source>
        <translation>Комментарий</translation>
    </message>
    <message>
        <source>8 ns</source>
        <translation>8 нс</translation>
    </message>
    <message>
        <source>16 ns</source>
        <translation>16 нс</translation>
    </message>
    <message>
        <source>32 ns</source>
        <translation>32 нс</translation>
    </message>
    <message>
        <source>64 ns</source>
        <translation>64 нс</translation>
    </message>
    <message>
        <source>128 ns</source>
        <translation>128 нс</translation>
    </message>
    <message>
        <source>256 ns</source>
        <translation>256 нс</translation>
    </message>
    <message>
        <source>512 ns</source>
        <translation>512 нс</translation>
    </message>
    <message>
        <source>2 us</source>
        <translation>2 мкс</translation>
    </message>
    <message>
        <source>4 us</source>
        <translation>4 мкс</translation>
    </message>
    <message>
        <source>8 us</source>
        <translation>8 мкс</translation>
    </message>
    <message>
        <source>16 us</source>
        <translation>16 мкс</translation>
    </message>
    <message>
        <source>32 us</source>
        <translation>32 мкс</translation>
    </message>
    <message>
        <source>50 m</source>
        <translation>50 м</translation>
    </message>
    <message>
        <source>100 m</source>
        <translation>100 м</translation>
    </message>
    <message>
        <source>250 m</source>
        <translation>250 м</translation>
    </message>
    <message>
        <source>500 m</source>
        <translation>500 м</translation>
    </message>
    <message>
        <source>1 km</source>
        <translation>1 км</translation>
    </message>
    <message>
        <source>25 km</source>
        <translation>25 км</translation>
    </message>
    <message>
        <source>50 km</source>
        <translation>50 км</translation>
    </message>
    <message>
        <source>200 m</source>
        <translation>200 м</translation>
    </message>
    <message>
        <source>300 m</source>
        <translation>300 м</translation>
    </message>
    <message>
        <source>2 km</source>
        <translation>2 км</translation>
    </message>
    <message>
        <source>3 km</source>
        <translation>3 км</translation>
    </message>
    <message>
        <source>30 km</source>
        <translation>30 км</translation>
    </message>
    <message>
        <source>A-common input</source>
        <translation>A — общий вход</translation>
    </message>
    <message>
        <source>B-common input</source>
        <translation>B — общий вход</translation>
    </message>
    <message>
        <source>A-output,B-input</source>
        <translation>A — выход, B — вход</translation>
    </message>
    <message>
        <source>A and B</source>
        <translation>A и B</translation>
    </message>
</context>
<context>
    <name>CalibrationWindow</name>
    <message>
        <source>Device calibration</source>
        <translation>Калибровка прибора</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Calibration is in progress...</source>
        <translation>Идёт калибровка...</translation>
    </message>
    <message>
        <source>Device is successfully calibrated</source>
        <translation>Прибор успешно откалиброван</translation>
    </message>
    <message>
        <source>Calibration failed: the device did not confirm it</source>
        <translation>Калибровка не удалась: прибор её не подтвердил</translation>
    </message>
    <message>
        <source>The device cannot be calibrated while a measurement is running</source>
        <translation>Прибор нельзя калибровать во время измерения</translation>
    </message>
</context>
<context>
    <name>DeviceList</name>
    <message>
        <source>Device list</source>
        <translation>Список приборов</translation>
    </message>
    <message>
        <source>IP:</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>Порт:</translation>
    </message>
</context>
<context>
    <name>DeviceListItem</name>
    <message>
        <source>OTDR Name</source>
        <translation>Название</translation>
    </message>
    <message>
        <source>OTDR ID</source>
        <translation>Номер</translation>
    </message>
    <message>
        <source>Optical module</source>
        <translation>Модуль</translation>
    </message>
    <message>
        <source>Wavelength</source>
        <translation>Длина волны</translation>
    </message>
</context>
<context>
    <name>Ethernet</name>
    <message>
        <source>The instrument did not answer the active fibre check.</source>
        <translation>Прибор не ответил на проверку активного волокна.</translation>
    </message>
    <message>
        <source>The instrument did not send its measurement parameters.</source>
        <translation>Прибор не передал параметры измерения.</translation>
    </message>
    <message>
        <source>The instrument announced blocks of %1 points, which this program cannot receive.</source>
        <translation>Прибор сообщил о блоках по %1 точек, которые эта программа не может принять.</translation>
    </message>
    <message>
        <source>The instrument did not answer the connection quality check.</source>
        <translation>Прибор не ответил на проверку качества соединения.</translation>
    </message>
    <message>
        <source>The instrument stopped sending data.</source>
        <translation>Прибор перестал передавать данные.</translation>
    </message>
    <message>
        <source>The instrument did not confirm the end of the measurement.</source>
        <translation>Прибор не подтвердил окончание измерения.</translation>
    </message>
</context>
<context>
    <name>ParametersExchange</name>
    <message>
        <source>%1: %2 (was %3)</source>
        <translation>%1: %2 (было %3)</translation>
    </message>
    <message>
        <source>%1 dB</source>
        <translation>%1 дБ</translation>
    </message>
    <message>
        <source>Group index</source>
        <translation>Групповой индекс</translation>
    </message>
    <message>
        <source>Loss threshold</source>
        <translation>Порог потерь</translation>
    </message>
    <message>
        <source>Reflectance threshold</source>
        <translation>Порог отражения</translation>
    </message>
    <message>
        <source>End of fiber threshold</source>
        <translation>Порог конца волокна</translation>
    </message>
    <message>
        <source>Backscatter coefficient</source>
        <translation>Коэффициент обратного рассеяния</translation>
    </message>
</context>
<context>
    <name>PrintSettings</name>
    <message>
        <source>%1 could not be read (%2); it is left as it is.</source>
        <translation>Не удалось прочитать %1 (%2); файл оставлен как есть.</translation>
    </message>
</context>
</TS>
