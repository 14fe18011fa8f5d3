// A window of a made-up program, for the translation check's own test.
void showMessages()
{
    box(LangText(QStringLiteral("msgPresent"), QStringLiteral("Есть")));
    box(LangText(u"msgMissing"_s, u"Нет"_s));
    box(LangText(QStringLiteral("msgEscaped\"Quote"), QString()));
}

void LLang(Recaptioner &r)
{
    r.windowCaption(this, QStringLiteral("frmScan"));
    r.caption(btnGo, QStringLiteral("frmScanbtnGo"));
    r.hint(tbHelp,
           QStringLiteral("frmScantbHelp"));
}
