// The catalogue's texts: one block per row, one line per language in column order.
// Link anchors are written with the macros of CatalogueLinkMarks.h so that every
// language points at the same configured targets. An empty text reads as English.
#include "MessageCatalogue.h"

#include "CatalogueLinkMarks.h"

const char *const messageTable[MessageCount * LanguageCount] = {
    // 1: Manage access rights
    /* de    */ "<a href=\"#\">Zugriffsrechte verwalten</a>",
    /* en    */ "<a href=\"#\">Manage access rights</a>",
    /* es    */ "<a href=\"#\">Gestionar derechos de acceso</a>",
    /* fr    */ "<a href=\"#\">Gérer les droits d'accès</a>",
    /* it    */ "<a href=\"#\">Gestisci i diritti di accesso</a>",
    /* ja    */ "<a href=\"#\">アクセス権の管理</a>",
    /* nl    */ "<a href=\"#\">Toegangsrechten beheren</a>",
    /* ru    */ "<a href=\"#\">Управление правами доступа</a>",
    /* zh_CN */ "<a href=\"#\">管理访问权限</a>",
    /* zh_TW */ "<a href=\"#\">管理存取權限</a>",

    // 2: The Weather Station cannot access the Internet through public Wi-Fi networks...
    /* de    */ "Die Wetterstation kann nicht über öffentliche Wi-Fi-Netzwerke (Hotspots) und "
                "nicht über Firmen-Wi-Fi-Netzwerke, die Ports filtern, auf das Internet zugreifen.",
    /* en    */ "The Weather Station cannot access the Internet through public Wi-Fi networks "
                "(HotSpot) and through enterprise Wi-Fi networks that filter ports.",
    /* es    */ "La estación meteorológica no puede acceder a Internet a través de redes Wi-Fi "
                "públicas (hotspots) ni de redes Wi-Fi empresariales que filtran puertos.",
    /* fr    */ "La station météo ne peut pas accéder à Internet via les réseaux Wi-Fi publics "
                "(hotspots) ni via les réseaux Wi-Fi d'entreprise qui filtrent les ports.",
    /* it    */ "La stazione meteo non può accedere a Internet tramite reti Wi-Fi pubbliche "
                "(hotspot) né tramite reti Wi-Fi aziendali che filtrano le porte.",
    /* ja    */ "ウェザーステーションは、公衆 Wi-Fi ネットワーク（ホットスポット）や、ポートを制限している企業の Wi-Fi "
                "ネットワーク経由ではインターネットに接続できません。",
    /* nl    */ "Het weerstation kan geen verbinding maken met internet via openbare "
                "Wi-Fi-netwerken (hotspots) en via bedrijfs-Wi-Fi-netwerken die poorten filteren.",
    /* ru    */ "Метеостанция не может выходить в Интернет через общедоступные сети Wi-Fi "
                "(хот-споты) и через корпоративные сети Wi-Fi, в которых фильтруются порты.",
    /* zh_CN */ "气象站无法通过公共 Wi-Fi 网络（热点）或过滤端口的企业 Wi-Fi 网络访问互联网。",
    /* zh_TW */ "氣象站無法透過公共 Wi-Fi 網路（熱點）或會過濾連接埠的企業 Wi-Fi 網路連上網際網路。",

    // 3: If the problem persists, contact the [support link].
    /* de    */ "Wenn das Problem weiterhin besteht, wenden Sie sich an den "
                SUPPORT_LINK("Orvalon-Support") ".",
    /* en    */ "If the problem persists, contact the " SUPPORT_LINK("Orvalon Support") ".",
    /* es    */ "Si el problema persiste, póngase en contacto con el "
                SUPPORT_LINK("soporte técnico de Orvalon") ".",
    /* fr    */ "Si le problème persiste, contactez le " SUPPORT_LINK("support Orvalon") ".",
    /* it    */ "Se il problema persiste, contatta l'" SUPPORT_LINK("assistenza Orvalon") ".",
    /* ja    */ "問題が解決しない場合は、" SUPPORT_LINK("Orvalon サポート") "にお問い合わせください。",
    /* nl    */ "Als het probleem blijft bestaan, neem dan contact op met de "
                SUPPORT_LINK("Orvalon-klantenservice") ".",
    /* ru    */ "Если проблема не исчезнет, обратитесь в " SUPPORT_LINK("службу поддержки Orvalon")
                ".",
    /* zh_CN */ "如果问题仍然存在，请联系" SUPPORT_LINK("Orvalon 技术支持") "。",
    /* zh_TW */ "如果問題持續發生，請聯絡" SUPPORT_LINK("Orvalon 技術支援") "。",

    // 4: Please unplug and replug the Weather Station and retry the Installation.
    /* de    */ "Bitte trennen Sie die Wetterstation, schließen Sie sie wieder an und starten Sie "
                "die Installation erneut.",
    /* en    */ "Please unplug and replug the Weather Station and retry the Installation.",
    /* es    */ "Desconecte y vuelva a conectar la estación meteorológica y repita la instalación.",
    /* fr    */ "Veuillez débrancher puis rebrancher la station météo et relancer l'installation.",
    /* it    */ "Scollega e ricollega la stazione meteo, quindi ripeti l'installazione.",
    /* ja    */ "ウェザーステーションを取り外してから再度接続し、セットアップをやり直してください。",
    /* nl    */ "Koppel het weerstation los, sluit het opnieuw aan en voer de installatie opnieuw "
                "uit.",
    /* ru    */ "Отключите метеостанцию, снова подключите её и повторите установку.",
    /* zh_CN */ "请拔下并重新插入气象站，然后重新进行安装。",
    /* zh_TW */ "請拔下氣象站後重新插上，然後重新進行安裝。",

    // 5: Please contact the [support link].
    /* de    */ "Bitte wenden Sie sich an den " SUPPORT_LINK("Orvalon-Support") ".",
    /* en    */ "Please contact the " SUPPORT_LINK("Orvalon Support") ".",
    /* es    */ "Póngase en contacto con el " SUPPORT_LINK("soporte técnico de Orvalon") ".",
    /* fr    */ "Veuillez contacter le " SUPPORT_LINK("support Orvalon") ".",
    /* it    */ "Contatta l'" SUPPORT_LINK("assistenza Orvalon") ".",
    /* ja    */ SUPPORT_LINK("Orvalon サポート") "にお問い合わせください。",
    /* nl    */ "Neem contact op met de " SUPPORT_LINK("Orvalon-klantenservice") ".",
    /* ru    */ "Обратитесь в " SUPPORT_LINK("службу поддержки Orvalon") ".",
    /* zh_CN */ "请联系" SUPPORT_LINK("Orvalon 技术支持") "。",
    /* zh_TW */ "請聯絡" SUPPORT_LINK("Orvalon 技術支援") "。",

    // 6: The Smartphone is searching for the Weather Station. Please wait.
    /* de    */ "Das Smartphone sucht nach der Wetterstation. Bitte warten.",
    /* en    */ "The Smartphone is searching for the Weather Station. Please wait.",
    /* es    */ "El smartphone está buscando la estación meteorológica. Espere, por favor.",
    /* fr    */ "Le smartphone recherche la station météo. Veuillez patienter.",
    /* it    */ "Lo smartphone sta cercando la stazione meteo. Attendi.",
    /* ja    */ "スマートフォンがウェザーステーションを検索しています。しばらくお待ちください。",
    /* nl    */ "De smartphone zoekt naar het weerstation. Een ogenblik geduld.",
    /* ru    */ "Смартфон ищет метеостанцию. Подождите.",
    /* zh_CN */ "智能手机正在搜索气象站，请稍候。",
    /* zh_TW */ "智慧型手機正在搜尋氣象站，請稍候。",

    // 7: Sorry, a network error occurred. Please check your Internet connection. If th...
    /* de    */ "Leider ist ein Netzwerkfehler aufgetreten. Bitte überprüfen Sie Ihre "
                "Internetverbindung. Wenn das Problem weiterhin besteht, wenden Sie sich an den "
                SUPPORT_LINK("Orvalon-Support") ".",
    /* en    */ "Sorry, a network error occurred. Please check your Internet connection. If the "
                "problem persists, contact the " SUPPORT_LINK("Orvalon Support") ".",
    /* es    */ "Lo sentimos, se ha producido un error de red. Compruebe su conexión a Internet. "
                "Si el problema persiste, póngase en contacto con el "
                SUPPORT_LINK("soporte técnico de Orvalon") ".",
    /* fr    */ "Désolé, une erreur réseau s'est produite. Veuillez vérifier votre connexion "
                "Internet. Si le problème persiste, contactez le " SUPPORT_LINK("support Orvalon")
                ".",
    /* it    */ "Spiacenti, si è verificato un errore di rete. Controlla la connessione a "
                "Internet. Se il problema persiste, contatta l'" SUPPORT_LINK("assistenza Orvalon")
                ".",
    /* ja    */ "ネットワークエラーが発生しました。インターネット接続を確認してください。問題が解決しない場合は、" SUPPORT_LINK("Orvalon サポート")
                "にお問い合わせください。",
    /* nl    */ "Er is helaas een netwerkfout opgetreden. Controleer uw internetverbinding. Als "
                "het probleem blijft bestaan, neem dan contact op met de "
                SUPPORT_LINK("Orvalon-klantenservice") ".",
    /* ru    */ "К сожалению, произошла ошибка сети. Проверьте подключение к Интернету. Если "
                "проблема не исчезнет, обратитесь в " SUPPORT_LINK("службу поддержки Orvalon") ".",
    /* zh_CN */ "抱歉，发生网络错误。请检查您的互联网连接。如果问题仍然存在，请联系" SUPPORT_LINK("Orvalon 技术支持") "。",
    /* zh_TW */ "很抱歉，發生網路錯誤。請檢查您的網際網路連線。如果問題持續發生，請聯絡" SUPPORT_LINK("Orvalon 技術支援") "。",

    // 8: You can access your Weather Station parameters menu on [web-app link], using...
    /* de    */ "Das Einstellungsmenü Ihrer Wetterstation erreichen Sie unter " WEBAPP_LINK
                " mit Ihrem Orvalon-Konto ",
    /* en    */ "You can access your Weather Station parameters menu on " WEBAPP_LINK
                ", using your Orvalon account ",
    /* es    */ "Puede acceder al menú de parámetros de su estación meteorológica en " WEBAPP_LINK
                " con su cuenta de Orvalon ",
    /* fr    */ "Vous pouvez accéder au menu des paramètres de votre station météo sur "
                WEBAPP_LINK " avec votre compte Orvalon ",
    /* it    */ "Puoi accedere al menu delle impostazioni della tua stazione meteo su " WEBAPP_LINK
                " con il tuo account Orvalon ",
    /* ja    */ WEBAPP_LINK " では、Orvalon アカウント（",
    /* nl    */ "U kunt het instellingenmenu van uw weerstation openen op " WEBAPP_LINK
                " met uw Orvalon-account ",
    /* ru    */ "Меню настроек метеостанции доступно на " WEBAPP_LINK
                "; для входа используйте учётную запись Orvalon ",
    /* zh_CN */ "您可以在 " WEBAPP_LINK " 上使用 Orvalon 账户 ",
    /* zh_TW */ "您可以在 " WEBAPP_LINK " 上使用 Orvalon 帳號 ",

    // 9: .
    /* de    */ ".",
    /* en    */ ".",
    /* es    */ ".",
    /* fr    */ ".",
    /* it    */ ".",
    /* ja    */ "）でウェザーステーションの設定メニューにアクセスできます。",
    /* nl    */ ".",
    /* ru    */ ".",
    /* zh_CN */ " 访问气象站的参数菜单。",
    /* zh_TW */ " 存取氣象站的參數選單。",

    // 10: &Associate
    /* de    */ "&Verknüpfen",
    /* en    */ "&Associate",
    /* es    */ "&Asociar",
    /* fr    */ "&Associer",
    /* it    */ "&Associa",
    /* ja    */ "リンク(&A)",
    /* nl    */ "&Koppelen",
    /* ru    */ "&Привязать",
    /* zh_CN */ "关联(&A)",
    /* zh_TW */ "連結(&A)",

    // 11: Wrong login or password
    /* de    */ "E-Mail-Adresse oder Passwort falsch",
    /* en    */ "Wrong login or password",
    /* es    */ "Usuario o contraseña incorrectos",
    /* fr    */ "Identifiant ou mot de passe incorrect",
    /* it    */ "Nome utente o password errati",
    /* ja    */ "メールアドレスまたはパスワードが正しくありません",
    /* nl    */ "Onjuiste gebruikersnaam of onjuist wachtwoord",
    /* ru    */ "Неверный логин или пароль",
    /* zh_CN */ "电子邮件地址或密码错误",
    /* zh_TW */ "電子郵件地址或密碼錯誤",

    // 12: Checking network connection...
    /* de    */ "Netzwerkverbindung wird überprüft...",
    /* en    */ "Checking network connection...",
    /* es    */ "Comprobando la conexión de red...",
    /* fr    */ "Vérification de la connexion réseau...",
    /* it    */ "Verifica della connessione di rete in corso...",
    /* ja    */ "ネットワーク接続を確認しています...",
    /* nl    */ "Netwerkverbinding controleren...",
    /* ru    */ "Проверка сетевого подключения...",
    /* zh_CN */ "正在检查网络连接...",
    /* zh_TW */ "正在檢查網路連線...",

    // 13: Please click
    /* de    */ "Bitte klicken Sie auf ",
    /* en    */ "Please click ",
    /* es    */ "Haga clic en ",
    /* fr    */ "Veuillez cliquer sur ",
    /* it    */ "Fai clic su ",
    /* ja    */ "「",
    /* nl    */ "Klik op ",
    /* ru    */ "Нажмите «",
    /* zh_CN */ "请点击“",
    /* zh_TW */ "請按一下「",

    // 14: .
    /* de    */ ".",
    /* en    */ ".",
    /* es    */ ".",
    /* fr    */ ".",
    /* it    */ ".",
    /* ja    */ "」をクリックしてください。",
    /* nl    */ ".",
    /* ru    */ "».",
    /* zh_CN */ "”。",
    /* zh_TW */ "」。",

    // 15: Please check your Internet connection
    /* de    */ "Bitte überprüfen Sie Ihre Internetverbindung",
    /* en    */ "Please check your Internet connection",
    /* es    */ "Compruebe su conexión a Internet",
    /* fr    */ "Veuillez vérifier votre connexion Internet",
    /* it    */ "Controlla la connessione a Internet",
    /* ja    */ "インターネット接続を確認してください",
    /* nl    */ "Controleer uw internetverbinding",
    /* ru    */ "Проверьте подключение к Интернету",
    /* zh_CN */ "请检查您的互联网连接",
    /* zh_TW */ "請檢查您的網際網路連線",

    // 16: Congratulations!
    /* de    */ "Herzlichen Glückwunsch!",
    /* en    */ "Congratulations!",
    /* es    */ "¡Enhorabuena!",
    /* fr    */ "Félicitations\u00A0!",
    /* it    */ "Congratulazioni!",
    /* ja    */ "おめでとうございます！",
    /* nl    */ "Gefeliciteerd!",
    /* ru    */ "Поздравляем!",
    /* zh_CN */ "恭喜！",
    /* zh_TW */ "恭喜！",

    // 17: Create a desktop shortcut to the Orvalon web application.
    /* de    */ "Eine Desktop-Verknüpfung zur Orvalon-Web-App erstellen.",
    /* en    */ "Create a desktop shortcut to the Orvalon web application.",
    /* es    */ "Crear en el escritorio un acceso directo a la aplicación web de Orvalon.",
    /* fr    */ "Créer sur le bureau un raccourci vers l'application web Orvalon.",
    /* it    */ "Crea sul desktop un collegamento all'applicazione web Orvalon.",
    /* ja    */ "デスクトップに Orvalon ウェブアプリケーションのショートカットを作成する",
    /* nl    */ "Een snelkoppeling naar de Orvalon-webapp op het bureaublad maken.",
    /* ru    */ "Создать на рабочем столе ярлык веб-приложения Orvalon.",
    /* zh_CN */ "在桌面上创建 Orvalon 网页应用的快捷方式。",
    /* zh_TW */ "在桌面上建立 Orvalon 網頁應用程式的捷徑。",

    // 18: Linking Weather Station to your Orvalon account
    /* de    */ "Wetterstation mit Ihrem Orvalon-Konto verknüpfen",
    /* en    */ "Linking Weather Station to your Orvalon account",
    /* es    */ "Asociar la estación meteorológica a su cuenta de Orvalon",
    /* fr    */ "Association de la station météo à votre compte Orvalon",
    /* it    */ "Associa la stazione meteo al tuo account Orvalon",
    /* ja    */ "ウェザーステーションを Orvalon アカウントにリンク",
    /* nl    */ "Weerstation koppelen aan uw Orvalon-account",
    /* ru    */ "Привязка метеостанции к учётной записи Orvalon",
    /* zh_CN */ "将气象站关联到您的 Orvalon 账户",
    /* zh_TW */ "將氣象站連結到您的 Orvalon 帳號",

    // 19: Please enter the email and the password of your Orvalon account. If you do no...
    /* de    */ "Bitte geben Sie die E-Mail-Adresse und das Passwort Ihres Orvalon-Kontos ein. "
                "Wenn Sie noch kein Orvalon-Konto haben, können Sie "
                SIGNUP_LINK("jetzt eines erstellen") ".",
    /* en    */ "Please enter the email and the password of your Orvalon account. If you do not "
                "have an Orvalon account yet, you can " SIGNUP_LINK("create one") ".",
    /* es    */ "Introduzca el correo electrónico y la contraseña de su cuenta de Orvalon. Si "
                "todavía no tiene una cuenta de Orvalon, puede " SIGNUP_LINK("crear una") ".",
    /* fr    */ "Veuillez saisir l'adresse e-mail et le mot de passe de votre compte Orvalon. Si "
                "vous n'avez pas encore de compte Orvalon, vous pouvez " SIGNUP_LINK("en créer un")
                ".",
    /* it    */ "Inserisci l'indirizzo email e la password del tuo account Orvalon. Se non hai "
                "ancora un account Orvalon, puoi " SIGNUP_LINK("crearne uno") ".",
    /* ja    */ "Orvalon アカウントのメールアドレスとパスワードを入力してください。Orvalon アカウントをお持ちでない場合は、" SIGNUP_LINK("新規作成")
                "できます。",
    /* nl    */ "Voer het e-mailadres en het wachtwoord van uw Orvalon-account in. Hebt u nog "
                "geen Orvalon-account, dan kunt u er " SIGNUP_LINK("een aanmaken") ".",
    /* ru    */ "Введите адрес электронной почты и пароль учётной записи Orvalon. Если у вас ещё "
                "нет учётной записи Orvalon, вы можете " SIGNUP_LINK("создать её") ".",
    /* zh_CN */ "请输入您的 Orvalon 账户的电子邮件地址和密码。如果您还没有 Orvalon 账户，可以" SIGNUP_LINK("创建一个") "。",
    /* zh_TW */ "請輸入您 Orvalon 帳號的電子郵件地址和密碼。如果您還沒有 Orvalon 帳號，可以" SIGNUP_LINK("建立一個") "。",

    // 20: Checking existing network configuration...
    /* de    */ "Bestehende Netzwerkkonfiguration wird überprüft...",
    /* en    */ "Checking existing network configuration...",
    /* es    */ "Comprobando la configuración de red existente...",
    /* fr    */ "Vérification de la configuration réseau existante...",
    /* it    */ "Verifica della configurazione di rete esistente...",
    /* ja    */ "既存のネットワーク設定を確認しています...",
    /* nl    */ "Bestaande netwerkconfiguratie controleren...",
    /* ru    */ "Проверка текущих сетевых настроек...",
    /* zh_CN */ "正在检查现有网络配置...",
    /* zh_TW */ "正在檢查現有的網路設定...",

    // 21: Your Weather Station has now access to the Internet!
    /* de    */ "Ihre Wetterstation ist jetzt mit dem Internet verbunden!",
    /* en    */ "Your Weather Station has now access to the Internet!",
    /* es    */ "¡Su estación meteorológica ya tiene acceso a Internet!",
    /* fr    */ "Votre station météo a maintenant accès à Internet\u00A0!",
    /* it    */ "La tua stazione meteo ora è connessa a Internet!",
    /* ja    */ "ウェザーステーションがインターネットに接続されました！",
    /* nl    */ "Uw weerstation heeft nu toegang tot internet!",
    /* ru    */ "Теперь ваша метеостанция подключена к Интернету!",
    /* zh_CN */ "您的气象站现已接入互联网！",
    /* zh_TW */ "您的氣象站現在已可連上網際網路！",

    // 22: Finalizing configuration...
    /* de    */ "Konfiguration wird abgeschlossen...",
    /* en    */ "Finalizing configuration...",
    /* es    */ "Finalizando la configuración...",
    /* fr    */ "Finalisation de la configuration...",
    /* it    */ "Completamento della configurazione...",
    /* ja    */ "設定を完了しています...",
    /* nl    */ "Configuratie voltooien...",
    /* ru    */ "Завершение настройки...",
    /* zh_CN */ "正在完成配置...",
    /* zh_TW */ "正在完成設定...",

    // 23: Station connected, please wait...
    /* de    */ "Station verbunden, bitte warten...<br />",
    /* en    */ "Station connected, please wait...<br />",
    /* es    */ "Estación conectada, espere, por favor...<br />",
    /* fr    */ "Station connectée, veuillez patienter...<br />",
    /* it    */ "Stazione connessa, attendi...<br />",
    /* ja    */ "ステーションが接続されました。しばらくお待ちください...<br />",
    /* nl    */ "Station verbonden, een ogenblik geduld...<br />",
    /* ru    */ "Станция подключена, подождите...<br />",
    /* zh_CN */ "气象站已连接，请稍候...<br />",
    /* zh_TW */ "氣象站已連線，請稍候...<br />",

    // 24: Please connect the Weather Station's USB port
    /* de    */ "Bitte schließen Sie die Wetterstation über USB an",
    /* en    */ "Please connect the Weather Station's USB port",
    /* es    */ "Conecte la estación meteorológica mediante el puerto USB",
    /* fr    */ "Veuillez connecter la station météo via son port USB",
    /* it    */ "Collega la stazione meteo tramite la porta USB",
    /* ja    */ "ウェザーステーションを USB で接続してください",
    /* nl    */ "Sluit het weerstation aan via USB",
    /* ru    */ "Подключите метеостанцию через порт USB",
    /* zh_CN */ "请通过 USB 端口连接气象站",
    /* zh_TW */ "請透過 USB 連接埠連接氣象站",

    // 25: Sorry, we lost the connection to the Weather Station. This installation will...
    /* de    */ "Die Verbindung zur Wetterstation wurde leider unterbrochen. Die Installation "
                "wird neu gestartet.",
    /* en    */ "Sorry, we lost the connection to the Weather Station. This installation will "
                "restart.",
    /* es    */ "Lo sentimos, se ha perdido la conexión con la estación meteorológica. La "
                "instalación se reiniciará.",
    /* fr    */ "Désolé, la connexion avec la station météo a été perdue. L'installation va "
                "redémarrer.",
    /* it    */ "Spiacenti, la connessione con la stazione meteo è stata persa. L'installazione "
                "verrà riavviata.",
    /* ja    */ "ウェザーステーションとの接続が失われました。セットアップを最初からやり直します。",
    /* nl    */ "De verbinding met het weerstation is helaas verbroken. De installatie wordt "
                "opnieuw gestart.",
    /* ru    */ "К сожалению, соединение с метеостанцией потеряно. Установка будет начата заново.",
    /* zh_CN */ "抱歉，与气象站的连接已断开。安装将重新开始。",
    /* zh_TW */ "很抱歉，與氣象站的連線已中斷。安裝將重新開始。",

    // 26: The wizard was unable to authenticate your station with Orvalon servers. Please...
    /* de    */ "Der Assistent konnte Ihre Station nicht bei den Orvalon-Servern "
                "authentifizieren. Bitte wenden Sie sich an den " SUPPORT_LINK("Orvalon-Support")
                ".",
    /* en    */ "The wizard was unable to authenticate your station with Orvalon servers. Please "
                "contact the " SUPPORT_LINK("Orvalon Support") ".",
    /* es    */ "El asistente no ha podido autenticar su estación en los servidores de Orvalon. "
                "Póngase en contacto con el " SUPPORT_LINK("soporte técnico de Orvalon") ".",
    /* fr    */ "L'assistant n'a pas pu authentifier votre station auprès des serveurs Orvalon. "
                "Veuillez contacter le " SUPPORT_LINK("support Orvalon") ".",
    /* it    */ "La procedura guidata non è riuscita ad autenticare la stazione presso i server "
                "Orvalon. Contatta l'" SUPPORT_LINK("assistenza Orvalon") ".",
    /* ja    */ "ウィザードは Orvalon サーバーでステーションを認証できませんでした。" SUPPORT_LINK("Orvalon サポート")
                "にお問い合わせください。",
    /* nl    */ "De wizard kon uw station niet verifiëren bij de Orvalon-servers. Neem contact op "
                "met de " SUPPORT_LINK("Orvalon-klantenservice") ".",
    /* ru    */ "Мастеру не удалось подтвердить подлинность вашей станции на серверах Orvalon. "
                "Обратитесь в " SUPPORT_LINK("службу поддержки Orvalon") ".",
    /* zh_CN */ "向导无法在 Orvalon 服务器上验证您的气象站。请联系" SUPPORT_LINK("Orvalon 技术支持") "。",
    /* zh_TW */ "精靈無法在 Orvalon 伺服器上驗證您的氣象站。請聯絡" SUPPORT_LINK("Orvalon 技術支援") "。",

    // 27: Indoor
    /* de    */ "Innen",
    /* en    */ "Indoor",
    /* es    */ "Interior",
    /* fr    */ "Intérieur",
    /* it    */ "Interno",
    /* ja    */ "屋内",
    /* nl    */ "Binnen",
    /* ru    */ "В помещении",
    /* zh_CN */ "室内",
    /* zh_TW */ "室內",

    // 28: Outdoor
    /* de    */ "Außen",
    /* en    */ "Outdoor",
    /* es    */ "Exterior",
    /* fr    */ "Extérieur",
    /* it    */ "Esterno",
    /* ja    */ "屋外",
    /* nl    */ "Buiten",
    /* ru    */ "На улице",
    /* zh_CN */ "室外",
    /* zh_TW */ "室外",

    // 29: Rain Gauge
    /* de    */ "Regenmesser",
    /* en    */ "Rain Gauge",
    /* es    */ "Pluviómetro",
    /* fr    */ "Pluviomètre",
    /* it    */ "Pluviometro",
    /* ja    */ "雨量計",
    /* nl    */ "Regenmeter",
    /* ru    */ "Датчик осадков",
    /* zh_CN */ "雨量计",
    /* zh_TW */ "雨量計",

    // 30: Wind Gauge
    /* de    */ "Windmesser",
    /* en    */ "Wind Gauge",
    /* es    */ "Anemómetro",
    /* fr    */ "Anémomètre",
    /* it    */ "Anemometro",
    /* ja    */ "風速計",
    /* nl    */ "Windmeter",
    /* ru    */ "Датчик ветра",
    /* zh_CN */ "风速计",
    /* zh_TW */ "風速計",

    // 31: We could not register your weather station outdoor module. Please contact the...
    /* de    */ "Das Außenmodul Ihrer Wetterstation konnte nicht registriert werden. Bitte wenden "
                "Sie sich an den " SUPPORT_LINK("Orvalon-Support") ".",
    /* en    */ "We could not register your weather station outdoor module. Please contact the "
                SUPPORT_LINK("Orvalon Support") ".",
    /* es    */ "No hemos podido registrar el módulo exterior de su estación meteorológica. "
                "Póngase en contacto con el " SUPPORT_LINK("soporte técnico de Orvalon") ".",
    /* fr    */ "Nous n'avons pas pu enregistrer le module extérieur de votre station météo. "
                "Veuillez contacter le " SUPPORT_LINK("support Orvalon") ".",
    /* it    */ "Non è stato possibile registrare il modulo esterno della stazione meteo. "
                "Contatta l'" SUPPORT_LINK("assistenza Orvalon") ".",
    /* ja    */ "ウェザーステーションの屋外モジュールを登録できませんでした。" SUPPORT_LINK("Orvalon サポート") "にお問い合わせください。",
    /* nl    */ "We konden de buitenmodule van uw weerstation niet registreren. Neem contact op "
                "met de " SUPPORT_LINK("Orvalon-klantenservice") ".",
    /* ru    */ "Не удалось зарегистрировать внешний модуль вашей метеостанции. Обратитесь в "
                SUPPORT_LINK("службу поддержки Orvalon") ".",
    /* zh_CN */ "无法注册您的气象站室外模块。请联系" SUPPORT_LINK("Orvalon 技术支持") "。",
    /* zh_TW */ "無法註冊您氣象站的室外模組。請聯絡" SUPPORT_LINK("Orvalon 技術支援") "。",

    // 32: To use your Weather Station you should plug it to its USB wall-adapter and us...
    /* de    */ "Um Ihre Wetterstation zu verwenden, schließen Sie sie an ihr USB-Netzteil an und "
                "nutzen Sie die App „orvalon“.",
    /* en    */ "To use your Weather Station you should plug it to its USB wall-adapter and use "
                "the \"orvalon\" application.",
    /* es    */ "Para usar su estación meteorológica, conéctela a su adaptador de corriente USB y "
                "utilice la aplicación «orvalon».",
    /* fr    */ "Pour utiliser votre station météo, branchez-la sur son adaptateur secteur USB et "
                "utilisez l'application «\u00A0orvalon\u00A0».",
    /* it    */ "Per usare la stazione meteo, collegala al suo alimentatore USB e usa "
                "l'applicazione «orvalon».",
    /* ja    */ "ウェザーステーションを使用するには、USB 電源アダプターに接続し、「orvalon」アプリを使用してください。",
    /* nl    */ "Om uw weerstation te gebruiken, sluit u het aan op de bijbehorende "
                "USB-netadapter en gebruikt u de app ‘orvalon’.",
    /* ru    */ "Чтобы пользоваться метеостанцией, подключите её к сетевому USB-адаптеру и "
                "используйте приложение «orvalon».",
    /* zh_CN */ "要使用气象站，请将其连接到 USB 电源适配器，并使用“orvalon”应用程序。",
    /* zh_TW */ "若要使用氣象站，請將其連接到 USB 電源變壓器，並使用「orvalon」應用程式。",

    // 33: Enter a name to identify your station:
    /* de    */ "Geben Sie einen Namen für Ihre Station ein:",
    /* en    */ "Enter a name to identify your station:",
    /* es    */ "Introduzca un nombre para identificar su estación:",
    /* fr    */ "Saisissez un nom pour identifier votre station\u00A0:",
    /* it    */ "Inserisci un nome per identificare la stazione:",
    /* ja    */ "ステーションを識別する名前を入力してください：",
    /* nl    */ "Voer een naam in om uw station te herkennen:",
    /* ru    */ "Введите название вашей станции:",
    /* zh_CN */ "请输入用于识别气象站的名称：",
    /* zh_TW */ "請輸入用來識別氣象站的名稱：",

    // 34: Please enter a name between 3 and 15 characters.
    /* de    */ "Bitte geben Sie einen Namen mit 3 bis 15 Zeichen ein.",
    /* en    */ "Please enter a name between 3 and 15 characters.",
    /* es    */ "Introduzca un nombre de entre 3 y 15 caracteres.",
    /* fr    */ "Veuillez saisir un nom de 3 à 15 caractères.",
    /* it    */ "Inserisci un nome di lunghezza compresa tra 3 e 15 caratteri.",
    /* ja    */ "3～15 文字の名前を入力してください。",
    /* nl    */ "Voer een naam in van 3 tot 15 tekens.",
    /* ru    */ "Введите название длиной от 3 до 15 символов.",
    /* zh_CN */ "请输入 3 到 15 个字符的名称。",
    /* zh_TW */ "請輸入 3 到 15 個字元的名稱。",

    // 35: A new version of this software is available. Please download it from
    /* de    */ "Eine neue Version dieser Software ist verfügbar.<br />Bitte laden Sie sie von ",
    /* en    */ "A new version of this software is available.<br />Please download it from ",
    /* es    */ "Hay una nueva versión de este software disponible.<br />Descárguela desde ",
    /* fr    */ "Une nouvelle version de ce logiciel est disponible.<br />Veuillez la télécharger "
                "depuis ",
    /* it    */ "È disponibile una nuova versione di questo software.<br />Scaricala dal ",
    /* ja    */ "このソフトウェアの新しいバージョンが公開されています。<br />",
    /* nl    */ "Er is een nieuwe versie van deze software beschikbaar.<br />Download deze via ",
    /* ru    */ "Доступна новая версия этой программы.<br />Загрузите её с ",
    /* zh_CN */ "本软件有新版本可用。<br />请从",
    /* zh_TW */ "此軟體有新版本可供使用。<br />請從",

    // 36: .
    /* de    */ " herunter.",
    /* en    */ ".",
    /* es    */ ".",
    /* fr    */ ".",
    /* it    */ ".",
    /* ja    */ "からダウンロードしてください。",
    /* nl    */ ".",
    /* ru    */ ".",
    /* zh_CN */ "下载。",
    /* zh_TW */ "下載。",

    // 37: Send support statistics to help improve Orvalon's services
    /* de    */ "Supportstatistiken senden, um die Orvalon-Dienste zu verbessern",
    /* en    */ "Send support statistics to help improve Orvalon's services",
    /* es    */ "Enviar estadísticas de soporte para ayudar a mejorar los servicios de Orvalon",
    /* fr    */ "Envoyer des statistiques d'assistance pour aider à améliorer les services Orvalon",
    /* it    */ "Invia statistiche di supporto per aiutare a migliorare i servizi Orvalon",
    /* ja    */ "サポート統計情報を送信して Orvalon のサービス向上に協力する",
    /* nl    */ "Ondersteuningsstatistieken verzenden om de diensten van Orvalon te helpen "
                "verbeteren",
    /* ru    */ "Отправлять статистику в службу поддержки, чтобы помочь улучшить сервисы Orvalon",
    /* zh_CN */ "发送支持统计信息，帮助改进 Orvalon 服务",
    /* zh_TW */ "傳送支援統計資料，協助改善 Orvalon 服務",

    // 38: Downloading Firmware
    /* de    */ "Firmware wird heruntergeladen",
    /* en    */ "Downloading Firmware",
    /* es    */ "Descargando el firmware",
    /* fr    */ "Téléchargement du firmware",
    /* it    */ "Download del firmware",
    /* ja    */ "ファームウェアをダウンロードしています",
    /* nl    */ "Firmware downloaden",
    /* ru    */ "Загрузка микропрограммы",
    /* zh_CN */ "正在下载固件",
    /* zh_TW */ "正在下載韌體",

    // 39: Firmware update
    /* de    */ "Firmware-Update",
    /* en    */ "Firmware update",
    /* es    */ "Actualización del firmware",
    /* fr    */ "Mise à jour du firmware",
    /* it    */ "Aggiornamento del firmware",
    /* ja    */ "ファームウェアの更新",
    /* nl    */ "Firmware-update",
    /* ru    */ "Обновление микропрограммы",
    /* zh_CN */ "固件更新",
    /* zh_TW */ "韌體更新",

    // 40: Upgrading firmware, please wait.
    /* de    */ "Firmware wird aktualisiert, bitte warten.",
    /* en    */ "Upgrading firmware, please wait.",
    /* es    */ "Actualizando el firmware, espere, por favor.",
    /* fr    */ "Mise à jour du firmware en cours, veuillez patienter.",
    /* it    */ "Aggiornamento del firmware in corso, attendi.",
    /* ja    */ "ファームウェアを更新しています。しばらくお待ちください。",
    /* nl    */ "Firmware bijwerken, een ogenblik geduld.",
    /* ru    */ "Идёт обновление микропрограммы, подождите.",
    /* zh_CN */ "正在升级固件，请稍候。",
    /* zh_TW */ "正在升級韌體，請稍候。",

    // 41: Weather Station firmware upgrading
    /* de    */ "Firmware der Wetterstation wird aktualisiert",
    /* en    */ "Weather Station firmware upgrading",
    /* es    */ "Actualizando el firmware de la estación meteorológica",
    /* fr    */ "Mise à jour du firmware de la station météo",
    /* it    */ "Aggiornamento del firmware della stazione meteo",
    /* ja    */ "ウェザーステーションのファームウェアを更新しています",
    /* nl    */ "Firmware van weerstation bijwerken",
    /* ru    */ "Обновление микропрограммы метеостанции",
    /* zh_CN */ "正在升级气象站固件",
    /* zh_TW */ "正在升級氣象站韌體",

    // 42: the Orvalon website
    /* de    */ "der Orvalon-Website",
    /* en    */ "the Orvalon website",
    /* es    */ "el sitio web de Orvalon",
    /* fr    */ "le site web Orvalon",
    /* it    */ "sito web Orvalon",
    /* ja    */ "Orvalon ウェブサイト",
    /* nl    */ "de Orvalon-website",
    /* ru    */ "сайта Orvalon",
    /* zh_CN */ "Orvalon 网站",
    /* zh_TW */ "Orvalon 網站",

    // 43: The setup wizard is already running!
    /* de    */ "Der Einrichtungsassistent wird bereits ausgeführt!",
    /* en    */ "The setup wizard is already running!",
    /* es    */ "¡El asistente de configuración ya se está ejecutando!",
    /* fr    */ "L'assistant d'installation est déjà en cours d'exécution\u00A0!",
    /* it    */ "La procedura guidata di configurazione è già in esecuzione!",
    /* ja    */ "セットアップ ウィザードはすでに実行中です！",
    /* nl    */ "De installatiewizard is al actief!",
    /* ru    */ "Мастер установки уже запущен!",
    /* zh_CN */ "安装向导已在运行！",
    /* zh_TW */ "安裝精靈已在執行中！",

    // 44: Orvalon Setup Wizard
    /* de    */ "Orvalon-Einrichtungsassistent",
    /* en    */ "Orvalon Setup Wizard",
    /* es    */ "Asistente de configuración de Orvalon",
    /* fr    */ "Assistant d'installation Orvalon",
    /* it    */ "Configurazione guidata Orvalon",
    /* ja    */ "Orvalon セットアップ ウィザード",
    /* nl    */ "Orvalon-installatiewizard",
    /* ru    */ "Мастер установки Orvalon",
    /* zh_CN */ "Orvalon 安装向导",
    /* zh_TW */ "Orvalon 安裝精靈",

    // 45: This program must be run as superuser (root).
    /* de    */ "Dieses Programm muss als Superuser (root) ausgeführt werden.",
    /* en    */ "This program must be run as superuser (root).",
    /* es    */ "Este programa debe ejecutarse como superusuario (root).",
    /* fr    */ "Ce programme doit être exécuté en tant que superutilisateur (root).",
    /* it    */ "Questo programma deve essere eseguito come superutente (root).",
    /* ja    */ "このプログラムはスーパーユーザー（root）として実行する必要があります。",
    /* nl    */ "Dit programma moet worden uitgevoerd als superuser (root).",
    /* ru    */ "Эту программу необходимо запускать от имени суперпользователя (root).",
    /* zh_CN */ "此程序必须以超级用户（root）身份运行。",
    /* zh_TW */ "此程式必須以超級使用者（root）身分執行。",

    // 46: It seems that you are running the 32 bits version of the wizard on a 64 bits...
    /* de    */ "Offenbar verwenden Sie die 32-Bit-Version des Assistenten auf einer "
                "64-Bit-Architektur. Bitte laden Sie die 64-Bit-Version herunter.",
    /* en    */ "It seems that you are running the 32 bits version of the wizard on a 64 bits "
                "architecture. Please download the 64 bits version.",
    /* es    */ "Parece que está ejecutando la versión de 32 bits del asistente en una "
                "arquitectura de 64 bits. Descargue la versión de 64 bits.",
    /* fr    */ "Il semble que vous utilisiez la version 32\u00A0bits de l'assistant sur une "
                "architecture 64\u00A0bits. Veuillez télécharger la version 64\u00A0bits.",
    /* it    */ "Sembra che tu stia usando la versione a 32 bit della procedura guidata su "
                "un'architettura a 64 bit. Scarica la versione a 64 bit.",
    /* ja    */ "64 ビットのアーキテクチャで 32 ビット版のウィザードを実行しているようです。64 ビット版をダウンロードしてください。",
    /* nl    */ "U gebruikt blijkbaar de 32-bits versie van de wizard op een 64-bits "
                "architectuur. Download de 64-bits versie.",
    /* ru    */ "Похоже, вы запускаете 32-разрядную версию мастера в 64-разрядной системе. "
                "Загрузите 64-разрядную версию.",
    /* zh_CN */ "您似乎在 64 位架构上运行 32 位版本的向导。请下载 64 位版本。",
    /* zh_TW */ "您似乎在 64 位元架構上執行 32 位元版本的精靈。請下載 64 位元版本。",

    // 47: Configuration
    /* de    */ "Konfiguration",
    /* en    */ "Configuration",
    /* es    */ "Configuración",
    /* fr    */ "Configuration",
    /* it    */ "Configurazione",
    /* ja    */ "設定",
    /* nl    */ "Configuratie",
    /* ru    */ "Настройка",
    /* zh_CN */ "配置",
    /* zh_TW */ "設定",

    // 48: Connection
    /* de    */ "Verbindung",
    /* en    */ "Connection",
    /* es    */ "Conexión",
    /* fr    */ "Connexion",
    /* it    */ "Connessione",
    /* ja    */ "接続",
    /* nl    */ "Verbinding",
    /* ru    */ "Подключение",
    /* zh_CN */ "连接",
    /* zh_TW */ "連線",

    // 49: Final step
    /* de    */ "Letzter Schritt",
    /* en    */ "Final step",
    /* es    */ "Último paso",
    /* fr    */ "Dernière étape",
    /* it    */ "Ultimo passaggio",
    /* ja    */ "最終ステップ",
    /* nl    */ "Laatste stap",
    /* ru    */ "Последний шаг",
    /* zh_CN */ "最后一步",
    /* zh_TW */ "最後一步",

    // 50: Orvalon Weather Station setup wizard
    /* de    */ "Einrichtungsassistent für die Orvalon-Wetterstation",
    /* en    */ "Orvalon Weather Station setup wizard",
    /* es    */ "Asistente de configuración de la estación meteorológica Orvalon",
    /* fr    */ "Assistant d'installation de la station météo Orvalon",
    /* it    */ "Configurazione guidata della stazione meteo Orvalon",
    /* ja    */ "Orvalon ウェザーステーション セットアップ ウィザード",
    /* nl    */ "Installatiewizard voor het Orvalon-weerstation",
    /* ru    */ "Мастер установки метеостанции Orvalon",
    /* zh_CN */ "Orvalon 气象站安装向导",
    /* zh_TW */ "Orvalon 氣象站安裝精靈",

    // 51: Whoops! An internal error number
    /* de    */ "Hoppla! Der interne Fehler Nummer ",
    /* en    */ "Whoops! An internal error number ",
    /* es    */ "¡Vaya! Se ha producido el error interno número ",
    /* fr    */ "Oups\u00A0! Une erreur interne (n°\u00A0",
    /* it    */ "Ops! Si è verificato l'errore interno numero ",
    /* ja    */ "内部エラー（番号 ",
    /* nl    */ "Oeps! Er is een interne fout opgetreden met nummer ",
    /* ru    */ "Ой! Произошла внутренняя ошибка № ",
    /* zh_CN */ "糟糕！发生内部错误（编号 ",
    /* zh_TW */ "糟糕！發生內部錯誤（編號 ",

    // 52: occurred. Please unplug and replug the Weather Station and retry the Installa...
    /* de    */ " ist aufgetreten.<ul><li>Bitte trennen Sie die Wetterstation, schließen Sie sie "
                "wieder an und starten Sie die Installation erneut.</li><li>Wenn das Problem "
                "weiterhin besteht, wenden Sie sich an den " SUPPORT_LINK("Orvalon-Support")
                ".</li></ul>",
    /* en    */ " occurred.<ul><li>Please unplug and replug the Weather Station and retry the "
                "Installation.</li><li>If the problem persists, contact the "
                SUPPORT_LINK("Orvalon Support") ".</li></ul>",
    /* es    */ ".<ul><li>Desconecte y vuelva a conectar la estación meteorológica y repita la "
                "instalación.</li><li>Si el problema persiste, póngase en contacto con el "
                SUPPORT_LINK("soporte técnico de Orvalon") ".</li></ul>",
    /* fr    */ ") s'est produite.<ul><li>Veuillez débrancher puis rebrancher la station météo et "
                "relancer l'installation.</li><li>Si le problème persiste, contactez le "
                SUPPORT_LINK("support Orvalon") ".</li></ul>",
    /* it    */ ".<ul><li>Scollega e ricollega la stazione meteo, quindi ripeti "
                "l'installazione.</li><li>Se il problema persiste, contatta l'"
                SUPPORT_LINK("assistenza Orvalon") ".</li></ul>",
    /* ja    */ "）が発生しました。<ul><li>ウェザーステーションを取り外してから再度接続し、セットアップをやり直してください。</li><li>問題が解決しない場合は、"
                SUPPORT_LINK("Orvalon サポート") "にお問い合わせください。</li></ul>",
    /* nl    */ ".<ul><li>Koppel het weerstation los, sluit het opnieuw aan en voer de "
                "installatie opnieuw uit.</li><li>Als het probleem blijft bestaan, neem dan "
                "contact op met de " SUPPORT_LINK("Orvalon-klantenservice") ".</li></ul>",
    /* ru    */ ".<ul><li>Отключите метеостанцию, снова подключите её и повторите "
                "установку.</li><li>Если проблема не исчезнет, обратитесь в "
                SUPPORT_LINK("службу поддержки Orvalon") ".</li></ul>",
    /* zh_CN */ "）。<ul><li>请拔下并重新插入气象站，然后重新进行安装。</li><li>如果问题仍然存在，请联系" SUPPORT_LINK("Orvalon 技术支持")
                "。</li></ul>",
    /* zh_TW */ "）。<ul><li>請拔下氣象站後重新插上，然後重新進行安裝。</li><li>如果問題持續發生，請聯絡" SUPPORT_LINK("Orvalon 技術支援")
                "。</li></ul>",

    // 53: The provided name contains invalid characters. Please change it.
    /* de    */ "Der eingegebene Name enthält ungültige Zeichen. Bitte ändern Sie ihn.",
    /* en    */ "The provided name contains invalid characters. Please change it.",
    /* es    */ "El nombre indicado contiene caracteres no válidos. Cámbielo, por favor.",
    /* fr    */ "Le nom saisi contient des caractères non valides. Veuillez le modifier.",
    /* it    */ "Il nome inserito contiene caratteri non validi. Modificalo.",
    /* ja    */ "入力された名前に使用できない文字が含まれています。名前を変更してください。",
    /* nl    */ "De opgegeven naam bevat ongeldige tekens. Wijzig de naam.",
    /* ru    */ "Введённое название содержит недопустимые символы. Измените его.",
    /* zh_CN */ "输入的名称包含无效字符，请修改。",
    /* zh_TW */ "輸入的名稱包含無效字元，請修改。",

    // 54: Invalid IP address. An IP address should look like 192.168.0.1.
    /* de    */ "Ungültige IP-Adresse. Eine IP-Adresse sieht zum Beispiel so aus: 192.168.0.1.",
    /* en    */ "Invalid IP address. An IP address should look like 192.168.0.1.",
    /* es    */ "Dirección IP no válida. Una dirección IP debe tener un formato como 192.168.0.1.",
    /* fr    */ "Adresse IP non valide. Une adresse IP doit ressembler à 192.168.0.1.",
    /* it    */ "Indirizzo IP non valido. Un indirizzo IP deve avere un formato simile a "
                "192.168.0.1.",
    /* ja    */ "IP アドレスが無効です。IP アドレスは 192.168.0.1 のような形式で入力してください。",
    /* nl    */ "Ongeldig IP-adres. Een IP-adres ziet er bijvoorbeeld zo uit: 192.168.0.1.",
    /* ru    */ "Недопустимый IP-адрес. IP-адрес должен иметь вид 192.168.0.1.",
    /* zh_CN */ "IP 地址无效。IP 地址格式应类似于 192.168.0.1。",
    /* zh_TW */ "IP 位址無效。IP 位址的格式應類似 192.168.0.1。",

    // 55: Email:
    /* de    */ "E-Mail:",
    /* en    */ "Email:",
    /* es    */ "Correo electrónico:",
    /* fr    */ "Adresse e-mail\u00A0:",
    /* it    */ "Indirizzo email:",
    /* ja    */ "メールアドレス：",
    /* nl    */ "E-mailadres:",
    /* ru    */ "Эл. почта:",
    /* zh_CN */ "电子邮件：",
    /* zh_TW */ "電子郵件：",

    // 56: A change in your network configuration has been detected. This installation w...
    /* de    */ "Eine Änderung Ihrer Netzwerkkonfiguration wurde erkannt. Die Installation wird "
                "neu gestartet.",
    /* en    */ "A change in your network configuration has been detected. This installation will "
                "restart.",
    /* es    */ "Se ha detectado un cambio en su configuración de red. La instalación se "
                "reiniciará.",
    /* fr    */ "Une modification de votre configuration réseau a été détectée. L'installation va "
                "redémarrer.",
    /* it    */ "È stata rilevata una modifica della configurazione di rete. L'installazione "
                "verrà riavviata.",
    /* ja    */ "ネットワーク設定の変更が検出されました。セットアップを最初からやり直します。",
    /* nl    */ "Er is een wijziging in uw netwerkconfiguratie gedetecteerd. De installatie wordt "
                "opnieuw gestart.",
    /* ru    */ "Обнаружено изменение сетевых настроек. Установка будет начата заново.",
    /* zh_CN */ "检测到您的网络配置已更改。安装将重新开始。",
    /* zh_TW */ "偵測到您的網路設定已變更。安裝將重新開始。",

    // 57: Password:
    /* de    */ "Passwort:",
    /* en    */ "Password:",
    /* es    */ "Contraseña:",
    /* fr    */ "Mot de passe\u00A0:",
    /* it    */ "Password:",
    /* ja    */ "パスワード：",
    /* nl    */ "Wachtwoord:",
    /* ru    */ "Пароль:",
    /* zh_CN */ "密码：",
    /* zh_TW */ "密碼：",

    // 58: Please wait...
    /* de    */ "Bitte warten...",
    /* en    */ "Please wait...",
    /* es    */ "Espere, por favor...",
    /* fr    */ "Veuillez patienter...",
    /* it    */ "Attendi...",
    /* ja    */ "しばらくお待ちください...",
    /* nl    */ "Een ogenblik geduld...",
    /* ru    */ "Подождите...",
    /* zh_CN */ "请稍候...",
    /* zh_TW */ "請稍候...",

    // 59: Rebooting Weather Station
    /* de    */ "Wetterstation wird neu gestartet",
    /* en    */ "Rebooting Weather Station",
    /* es    */ "Reiniciando la estación meteorológica",
    /* fr    */ "Redémarrage de la station météo",
    /* it    */ "Riavvio della stazione meteo",
    /* ja    */ "ウェザーステーションを再起動しています",
    /* nl    */ "Weerstation wordt opnieuw opgestart",
    /* ru    */ "Перезагрузка метеостанции",
    /* zh_CN */ "正在重启气象站",
    /* zh_TW */ "正在重新啟動氣象站",

    // 60: Orvalon Weather Station
    /* de    */ "Orvalon-Wetterstation",
    /* en    */ "Orvalon Weather Station",
    /* es    */ "Estación meteorológica Orvalon",
    /* fr    */ "Station météo Orvalon",
    /* it    */ "Stazione meteo Orvalon",
    /* ja    */ "Orvalon ウェザーステーション",
    /* nl    */ "Orvalon-weerstation",
    /* ru    */ "Метеостанция Orvalon",
    /* zh_CN */ "Orvalon 气象站",
    /* zh_TW */ "Orvalon 氣象站",

    // 61: Whoops! An unknown error number
    /* de    */ "Hoppla! Der unbekannte Fehler Nummer ",
    /* en    */ "Whoops! An unknown error number ",
    /* es    */ "¡Vaya! Se ha producido el error desconocido número ",
    /* fr    */ "Oups\u00A0! Une erreur inconnue (n°\u00A0",
    /* it    */ "Ops! Si è verificato l'errore sconosciuto numero ",
    /* ja    */ "不明なエラー（番号 ",
    /* nl    */ "Oeps! Er is een onbekende fout opgetreden met nummer ",
    /* ru    */ "Ой! Произошла неизвестная ошибка № ",
    /* zh_CN */ "糟糕！发生未知错误（编号 ",
    /* zh_TW */ "糟糕！發生未知錯誤（編號 ",

    // 62: occurred. Please unplug and replug the Weather Station and retry the Installa...
    /* de    */ " ist aufgetreten.<ul><li>Bitte trennen Sie die Wetterstation, schließen Sie sie "
                "wieder an und starten Sie die Installation erneut.</li><li>Wenn das Problem "
                "weiterhin besteht, wenden Sie sich an den " SUPPORT_LINK("Orvalon-Support")
                ".</li></ul>",
    /* en    */ " occurred.<ul><li>Please unplug and replug the Weather Station and retry the "
                "Installation.</li><li>If the problem persists, contact the "
                SUPPORT_LINK("Orvalon Support") ".</li></ul>",
    /* es    */ ".<ul><li>Desconecte y vuelva a conectar la estación meteorológica y repita la "
                "instalación.</li><li>Si el problema persiste, póngase en contacto con el "
                SUPPORT_LINK("soporte técnico de Orvalon") ".</li></ul>",
    /* fr    */ ") s'est produite.<ul><li>Veuillez débrancher puis rebrancher la station météo et "
                "relancer l'installation.</li><li>Si le problème persiste, contactez le "
                SUPPORT_LINK("support Orvalon") ".</li></ul>",
    /* it    */ ".<ul><li>Scollega e ricollega la stazione meteo, quindi ripeti "
                "l'installazione.</li><li>Se il problema persiste, contatta l'"
                SUPPORT_LINK("assistenza Orvalon") ".</li></ul>",
    /* ja    */ "）が発生しました。<ul><li>ウェザーステーションを取り外してから再度接続し、セットアップをやり直してください。</li><li>問題が解決しない場合は、"
                SUPPORT_LINK("Orvalon サポート") "にお問い合わせください。</li></ul>",
    /* nl    */ ".<ul><li>Koppel het weerstation los, sluit het opnieuw aan en voer de "
                "installatie opnieuw uit.</li><li>Als het probleem blijft bestaan, neem dan "
                "contact op met de " SUPPORT_LINK("Orvalon-klantenservice") ".</li></ul>",
    /* ru    */ ".<ul><li>Отключите метеостанцию, снова подключите её и повторите "
                "установку.</li><li>Если проблема не исчезнет, обратитесь в "
                SUPPORT_LINK("службу поддержки Orvalon") ".</li></ul>",
    /* zh_CN */ "）。<ul><li>请拔下并重新插入气象站，然后重新进行安装。</li><li>如果问题仍然存在，请联系" SUPPORT_LINK("Orvalon 技术支持")
                "。</li></ul>",
    /* zh_TW */ "）。<ul><li>請拔下氣象站後重新插上，然後重新進行安裝。</li><li>如果問題持續發生，請聯絡" SUPPORT_LINK("Orvalon 技術支援")
                "。</li></ul>",

    // 63: This setup requires a micro-USB cable (for example, the one used to charge so...
    /* de    */ "Für die Einrichtung benötigen Sie ein Micro-USB-Kabel (zum Beispiel das "
                "Ladekabel eines Smartphones).",
    /* en    */ "This setup requires a micro-USB cable (for example, the one used to charge some "
                "smartphone).",
    /* es    */ "Para esta instalación se necesita un cable micro-USB (por ejemplo, el que se usa "
                "para cargar algunos smartphones).",
    /* fr    */ "Cette installation nécessite un câble micro-USB (par exemple celui qui sert à "
                "recharger certains smartphones).",
    /* it    */ "Per questa installazione è necessario un cavo micro-USB (ad esempio quello usato "
                "per ricaricare alcuni smartphone).",
    /* ja    */ "このセットアップには micro-USB ケーブル（スマートフォンの充電に使うものなど）が必要です。",
    /* nl    */ "Voor deze installatie hebt u een micro-USB-kabel nodig (bijvoorbeeld de kabel "
                "waarmee u sommige smartphones oplaadt).",
    /* ru    */ "Для установки нужен кабель micro-USB (например, такой, которым заряжают "
                "некоторые смартфоны).",
    /* zh_CN */ "本次安装需要一根 micro-USB 数据线（例如某些智能手机的充电线）。",
    /* zh_TW */ "此安裝需要一條 micro-USB 傳輸線（例如某些智慧型手機的充電線）。",

    // 64: Valid IP address.
    /* de    */ "Gültige IP-Adresse.",
    /* en    */ "Valid IP address.",
    /* es    */ "Dirección IP válida.",
    /* fr    */ "Adresse IP valide.",
    /* it    */ "Indirizzo IP valido.",
    /* ja    */ "有効な IP アドレスです。",
    /* nl    */ "Geldig IP-adres.",
    /* ru    */ "Допустимый IP-адрес.",
    /* zh_CN */ "IP 地址有效。",
    /* zh_TW */ "IP 位址有效。",

    // 65: Welcome!
    /* de    */ "Willkommen!",
    /* en    */ "Welcome!",
    /* es    */ "¡Bienvenido!",
    /* fr    */ "Bienvenue\u00A0!",
    /* it    */ "Benvenuto!",
    /* ja    */ "ようこそ！",
    /* nl    */ "Welkom!",
    /* ru    */ "Добро пожаловать!",
    /* zh_CN */ "欢迎！",
    /* zh_TW */ "歡迎！",

    // 66: Thank you for buying an Orvalon Weather Station!
    /* de    */ "Vielen Dank, dass Sie sich für eine Orvalon-Wetterstation entschieden haben!",
    /* en    */ "Thank you for buying an Orvalon Weather Station!",
    /* es    */ "¡Gracias por comprar una estación meteorológica Orvalon!",
    /* fr    */ "Merci d'avoir acheté une station météo Orvalon\u00A0!",
    /* it    */ "Grazie per aver acquistato una stazione meteo Orvalon!",
    /* ja    */ "Orvalon ウェザーステーションをお買い上げいただき、ありがとうございます！",
    /* nl    */ "Bedankt voor de aankoop van een Orvalon-weerstation!",
    /* ru    */ "Спасибо за покупку метеостанции Orvalon!",
    /* zh_CN */ "感谢您购买 Orvalon 气象站！",
    /* zh_TW */ "感謝您購買 Orvalon 氣象站！",

    // 67: A Wi-Fi configuration has been detected on your Weather Station. However, it...
    /* de    */ "Auf Ihrer Wetterstation wurde eine Wi-Fi-Konfiguration gefunden, die jedoch "
                "offenbar nicht funktioniert. Der Einrichtungsassistent wird sie überschreiben.",
    /* en    */ "A Wi-Fi configuration has been detected on your Weather Station. However, it "
                "seems not to be working. This setup wizard is going to overwrite it.",
    /* es    */ "Se ha detectado una configuración Wi-Fi en su estación meteorológica, pero "
                "parece que no funciona. El asistente de configuración la sobrescribirá.",
    /* fr    */ "Une configuration Wi-Fi a été détectée sur votre station météo. Cependant, elle "
                "ne semble pas fonctionner. L'assistant d'installation va la remplacer.",
    /* it    */ "Sulla stazione meteo è stata rilevata una configurazione Wi-Fi che però sembra "
                "non funzionare. La procedura guidata di configurazione la sovrascriverà.",
    /* ja    */ "ウェザーステーションに Wi-Fi 設定が見つかりましたが、正しく機能していないようです。セットアップ ウィザードはこの設定を上書きします。",
    /* nl    */ "Er is een Wi-Fi-configuratie gevonden op uw weerstation, maar die lijkt niet te "
                "werken. De installatiewizard gaat deze overschrijven.",
    /* ru    */ "На метеостанции обнаружены настройки Wi-Fi, но, похоже, они не работают. Мастер "
                "установки перезапишет их.",
    /* zh_CN */ "在您的气象站上检测到 Wi-Fi 配置，但该配置似乎无法正常工作。安装向导将覆盖此配置。",
    /* zh_TW */ "在您的氣象站上偵測到 Wi-Fi 設定，但該設定似乎無法正常運作。安裝精靈將會覆寫此設定。",

    // 68: Update done! A Wi-Fi configuration has been detected on your Weather Station...
    /* de    */ "Update abgeschlossen! Auf Ihrer Wetterstation wurde eine Wi-Fi-Konfiguration "
                "gefunden, die jedoch offenbar nicht funktioniert. Der Assistent wird sie "
                "überschreiben.",
    /* en    */ "Update done! A Wi-Fi configuration has been detected on your Weather Station. "
                "However, it seems not to be working. This wizard is going to overwrite it.",
    /* es    */ "¡Actualización completada! Se ha detectado una configuración Wi-Fi en su "
                "estación meteorológica, pero parece que no funciona. El asistente la "
                "sobrescribirá.",
    /* fr    */ "Mise à jour terminée\u00A0! Une configuration Wi-Fi a été détectée sur votre "
                "station météo. Cependant, elle ne semble pas fonctionner. L'assistant va la "
                "remplacer.",
    /* it    */ "Aggiornamento completato! Sulla stazione meteo è stata rilevata una "
                "configurazione Wi-Fi che però sembra non funzionare. La procedura guidata la "
                "sovrascriverà.",
    /* ja    */ "更新が完了しました！ウェザーステーションに Wi-Fi 設定が見つかりましたが、正しく機能していないようです。ウィザードはこの設定を上書きします。",
    /* nl    */ "Update voltooid! Er is een Wi-Fi-configuratie gevonden op uw weerstation, maar "
                "die lijkt niet te werken. De wizard gaat deze overschrijven.",
    /* ru    */ "Обновление завершено! На метеостанции обнаружены настройки Wi-Fi, но, похоже, "
                "они не работают. Мастер перезапишет их.",
    /* zh_CN */ "更新完成！在您的气象站上检测到 Wi-Fi 配置，但该配置似乎无法正常工作。向导将覆盖此配置。",
    /* zh_TW */ "更新完成！在您的氣象站上偵測到 Wi-Fi 設定，但該設定似乎無法正常運作。精靈將會覆寫此設定。",

    // 69: The Weather Station couldn't access Orvalon's Internet services. One of the f...
    /* de    */ "Die Wetterstation konnte die Internetdienste von Orvalon nicht erreichen. "
                "Mögliche Ursachen:<ul><li>Ihr Internetzugang funktioniert nicht. Bitte "
                "überprüfen Sie Ihre Internetverbindung.</li><li>Die Orvalon-Onlinedienste sind "
                "vorübergehend nicht verfügbar. Bitte versuchen Sie es später erneut.</li><li>Die "
                "Wetterstation kann nicht über öffentliche Wi-Fi-Netzwerke (Hotspots) und nicht "
                "über Firmen-Wi-Fi-Netzwerke, die Ports filtern, auf das Internet "
                "zugreifen.</li><li>Wenn das Problem weiterhin besteht, wenden Sie sich an den "
                SUPPORT_LINK("Orvalon-Support") ".</li></ul>",
    /* en    */ "The Weather Station couldn't access Orvalon's Internet services. One of the "
                "following reasons could be responsible:<ul><li>Your Internet access does not "
                "work. Please check your Internet connection.</li><li>Orvalon online services are "
                "momentarily unavailable. Please try again later.</li><li>The Weather Station "
                "cannot access the Internet through public Wi-Fi networks (HotSpot) and through "
                "enterprise Wi-Fi networks that filter ports.</li><li> If the problem persists, "
                "contact the " SUPPORT_LINK("Orvalon Support") ".</li></ul>",
    /* es    */ "La estación meteorológica no ha podido acceder a los servicios de Internet de "
                "Orvalon. Puede deberse a uno de los siguientes motivos:<ul><li>Su acceso a "
                "Internet no funciona. Compruebe su conexión a Internet.</li><li>Los servicios en "
                "línea de Orvalon no están disponibles en este momento. Vuelva a intentarlo más "
                "tarde.</li><li>La estación meteorológica no puede acceder a Internet a través de "
                "redes Wi-Fi públicas (hotspots) ni de redes Wi-Fi empresariales que filtran "
                "puertos.</li><li>Si el problema persiste, póngase en contacto con el "
                SUPPORT_LINK("soporte técnico de Orvalon") ".</li></ul>",
    /* fr    */ "La station météo n'a pas pu accéder aux services Internet d'Orvalon. Causes "
                "possibles\u00A0:<ul><li>Votre accès à Internet ne fonctionne pas. Veuillez "
                "vérifier votre connexion Internet.</li><li>Les services en ligne Orvalon sont "
                "momentanément indisponibles. Veuillez réessayer plus tard.</li><li>La station "
                "météo ne peut pas accéder à Internet via les réseaux Wi-Fi publics (hotspots) ni "
                "via les réseaux Wi-Fi d'entreprise qui filtrent les ports.</li><li>Si le "
                "problème persiste, contactez le " SUPPORT_LINK("support Orvalon") ".</li></ul>",
    /* it    */ "La stazione meteo non è riuscita ad accedere ai servizi Internet di Orvalon. Le "
                "cause possibili sono:<ul><li>L'accesso a Internet non funziona. Controlla la "
                "connessione a Internet.</li><li>I servizi online Orvalon sono temporaneamente "
                "non disponibili. Riprova più tardi.</li><li>La stazione meteo non può accedere a "
                "Internet tramite reti Wi-Fi pubbliche (hotspot) né tramite reti Wi-Fi aziendali "
                "che filtrano le porte.</li><li>Se il problema persiste, contatta l'"
                SUPPORT_LINK("assistenza Orvalon") ".</li></ul>",
    /* ja    */ "ウェザーステーションが Orvalon "
                "のインターネットサービスにアクセスできませんでした。次のような原因が考えられます：<ul><li>インターネットに接続できません。インターネット接続を確認してくだ"
                "さい。</li><li>Orvalon "
                "のオンラインサービスが一時的に利用できません。しばらくしてからもう一度お試しください。</li><li>ウェザーステーションは、公衆 Wi-Fi "
                "ネットワーク（ホットスポット）や、ポートを制限している企業の Wi-Fi "
                "ネットワーク経由ではインターネットに接続できません。</li><li>問題が解決しない場合は、" SUPPORT_LINK("Orvalon サポート")
                "にお問い合わせください。</li></ul>",
    /* nl    */ "Het weerstation kon de internetdiensten van Orvalon niet bereiken. Mogelijke "
                "oorzaken:<ul><li>Uw internettoegang werkt niet. Controleer uw "
                "internetverbinding.</li><li>De onlinediensten van Orvalon zijn tijdelijk niet "
                "beschikbaar. Probeer het later opnieuw.</li><li>Het weerstation kan geen "
                "verbinding maken met internet via openbare Wi-Fi-netwerken (hotspots) en via "
                "bedrijfs-Wi-Fi-netwerken die poorten filteren.</li><li>Als het probleem blijft "
                "bestaan, neem dan contact op met de " SUPPORT_LINK("Orvalon-klantenservice")
                ".</li></ul>",
    /* ru    */ "Метеостанции не удалось подключиться к интернет-сервисам Orvalon. Возможные "
                "причины:<ul><li>Не работает доступ к Интернету. Проверьте подключение к "
                "Интернету.</li><li>Онлайн-сервисы Orvalon временно недоступны. Повторите попытку "
                "позже.</li><li>Метеостанция не может выходить в Интернет через общедоступные "
                "сети Wi-Fi (хот-споты) и через корпоративные сети Wi-Fi, в которых фильтруются "
                "порты.</li><li>Если проблема не исчезнет, обратитесь в "
                SUPPORT_LINK("службу поддержки Orvalon") ".</li></ul>",
    /* zh_CN */ "气象站无法访问 Orvalon 互联网服务。可能的原因如下：<ul><li>您的互联网连接无法使用。请检查您的互联网连接。</li><li>Orvalon "
                "在线服务暂时不可用。请稍后重试。</li><li>气象站无法通过公共 Wi-Fi 网络（热点）或过滤端口的企业 Wi-Fi "
                "网络访问互联网。</li><li>如果问题仍然存在，请联系" SUPPORT_LINK("Orvalon 技术支持") "。</li></ul>",
    /* zh_TW */ "氣象站無法存取 Orvalon 網際網路服務。可能的原因如下：<ul><li>您的網際網路連線無法使用。請檢查您的網際網路連線。</li><li>Orvalon "
                "線上服務暫時無法使用。請稍後再試。</li><li>氣象站無法透過公共 Wi-Fi 網路（熱點）或會過濾連接埠的企業 Wi-Fi "
                "網路連上網際網路。</li><li>如果問題持續發生，請聯絡" SUPPORT_LINK("Orvalon 技術支援") "。</li></ul>",

    // 70: Wi-Fi configuration
    /* de    */ "Wi-Fi-Konfiguration",
    /* en    */ "Wi-Fi configuration",
    /* es    */ "Configuración Wi-Fi",
    /* fr    */ "Configuration Wi-Fi",
    /* it    */ "Configurazione Wi-Fi",
    /* ja    */ "Wi-Fi 設定",
    /* nl    */ "Wi-Fi-configuratie",
    /* ru    */ "Настройка Wi-Fi",
    /* zh_CN */ "Wi-Fi 配置",
    /* zh_TW */ "Wi-Fi 設定",

    // 71: Your Weather Station already has a valid Wi-Fi configuration. Do you want to...
    /* de    */ "Ihre Wetterstation hat bereits eine gültige Wi-Fi-Konfiguration. Möchten Sie sie "
                "überschreiben?",
    /* en    */ "Your Weather Station already has a valid Wi-Fi configuration. Do you want to "
                "overwrite it?",
    /* es    */ "Su estación meteorológica ya tiene una configuración Wi-Fi válida. ¿Desea "
                "sobrescribirla?",
    /* fr    */ "Votre station météo dispose déjà d'une configuration Wi-Fi valide. Voulez-vous "
                "la remplacer\u00A0?",
    /* it    */ "La stazione meteo ha già una configurazione Wi-Fi valida. Vuoi sovrascriverla?",
    /* ja    */ "ウェザーステーションには有効な Wi-Fi 設定がすでにあります。上書きしますか？",
    /* nl    */ "Uw weerstation heeft al een geldige Wi-Fi-configuratie. Wilt u deze "
                "overschrijven?",
    /* ru    */ "На вашей метеостанции уже есть рабочие настройки Wi-Fi. Перезаписать их?",
    /* zh_CN */ "您的气象站已有有效的 Wi-Fi 配置。是否要覆盖？",
    /* zh_TW */ "您的氣象站已有有效的 Wi-Fi 設定。是否要覆寫？",

    // 72: Update done! Your Weather Station already has a valid Wi-Fi configuration. Do...
    /* de    */ "Update abgeschlossen! Ihre Wetterstation hat bereits eine gültige "
                "Wi-Fi-Konfiguration. Möchten Sie sie überschreiben?",
    /* en    */ "Update done! Your Weather Station already has a valid Wi-Fi configuration. Do "
                "you want to overwrite it?",
    /* es    */ "¡Actualización completada! Su estación meteorológica ya tiene una configuración "
                "Wi-Fi válida. ¿Desea sobrescribirla?",
    /* fr    */ "Mise à jour terminée\u00A0! Votre station météo dispose déjà d'une configuration "
                "Wi-Fi valide. Voulez-vous la remplacer\u00A0?",
    /* it    */ "Aggiornamento completato! La stazione meteo ha già una configurazione Wi-Fi "
                "valida. Vuoi sovrascriverla?",
    /* ja    */ "更新が完了しました！ウェザーステーションには有効な Wi-Fi 設定がすでにあります。上書きしますか？",
    /* nl    */ "Update voltooid! Uw weerstation heeft al een geldige Wi-Fi-configuratie. Wilt u "
                "deze overschrijven?",
    /* ru    */ "Обновление завершено! На вашей метеостанции уже есть рабочие настройки Wi-Fi. "
                "Перезаписать их?",
    /* zh_CN */ "更新完成！您的气象站已有有效的 Wi-Fi 配置。是否要覆盖？",
    /* zh_TW */ "更新完成！您的氣象站已有有效的 Wi-Fi 設定。是否要覆寫？",

    // 73: &Connect
    /* de    */ "&Verbinden",
    /* en    */ "&Connect",
    /* es    */ "&Conectar",
    /* fr    */ "&Connecter",
    /* it    */ "&Connetti",
    /* ja    */ "接続(&C)",
    /* nl    */ "&Verbinden",
    /* ru    */ "&Подключить",
    /* zh_CN */ "连接(&C)",
    /* zh_TW */ "連線(&C)",

    // 74: My Wi-Fi network is hidden
    /* de    */ "Mein Wi-Fi-Netzwerk ist verborgen",
    /* en    */ "My Wi-Fi network is hidden",
    /* es    */ "Mi red Wi-Fi está oculta",
    /* fr    */ "Mon réseau Wi-Fi est masqué",
    /* it    */ "La mia rete Wi-Fi è nascosta",
    /* ja    */ "Wi-Fi ネットワークが非表示に設定されている",
    /* nl    */ "Mijn Wi-Fi-netwerk is verborgen",
    /* ru    */ "Моя сеть Wi-Fi скрыта",
    /* zh_CN */ "我的 Wi-Fi 网络已隐藏",
    /* zh_TW */ "我的 Wi-Fi 網路已隱藏",

    // 75: No encryption
    /* de    */ "Keine Verschlüsselung",
    /* en    */ "No encryption",
    /* es    */ "Sin cifrado",
    /* fr    */ "Aucun chiffrement",
    /* it    */ "Nessuna crittografia",
    /* ja    */ "暗号化なし",
    /* nl    */ "Geen versleuteling",
    /* ru    */ "Без шифрования",
    /* zh_CN */ "无加密",
    /* zh_TW */ "無加密",

    // 76: Unsupported Encryption
    /* de    */ "Nicht unterstützte Verschlüsselung",
    /* en    */ "Unsupported Encryption",
    /* es    */ "Cifrado no compatible",
    /* fr    */ "Chiffrement non pris en charge",
    /* it    */ "Crittografia non supportata",
    /* ja    */ "サポートされていない暗号化",
    /* nl    */ "Niet-ondersteunde versleuteling",
    /* ru    */ "Неподдерживаемое шифрование",
    /* zh_CN */ "不支持的加密方式",
    /* zh_TW */ "不支援的加密方式",

    // 77: WEP Encryption
    /* de    */ "WEP-Verschlüsselung",
    /* en    */ "WEP Encryption",
    /* es    */ "Cifrado WEP",
    /* fr    */ "Chiffrement WEP",
    /* it    */ "Crittografia WEP",
    /* ja    */ "WEP 暗号化",
    /* nl    */ "WEP-versleuteling",
    /* ru    */ "Шифрование WEP",
    /* zh_CN */ "WEP 加密",
    /* zh_TW */ "WEP 加密",

    // 78: WEP Encryption (Open)
    /* de    */ "WEP-Verschlüsselung (offen)",
    /* en    */ "WEP Encryption (Open)",
    /* es    */ "Cifrado WEP (abierto)",
    /* fr    */ "Chiffrement WEP (ouvert)",
    /* it    */ "Crittografia WEP (aperta)",
    /* ja    */ "WEP 暗号化（オープン）",
    /* nl    */ "WEP-versleuteling (open)",
    /* ru    */ "Шифрование WEP (открытое)",
    /* zh_CN */ "WEP 加密（开放式）",
    /* zh_TW */ "WEP 加密（開放式）",

    // 79: WEP Encryption (Shared)
    /* de    */ "WEP-Verschlüsselung (gemeinsamer Schlüssel)",
    /* en    */ "WEP Encryption (Shared)",
    /* es    */ "Cifrado WEP (compartido)",
    /* fr    */ "Chiffrement WEP (partagé)",
    /* it    */ "Crittografia WEP (condivisa)",
    /* ja    */ "WEP 暗号化（共有キー）",
    /* nl    */ "WEP-versleuteling (gedeeld)",
    /* ru    */ "Шифрование WEP (общий ключ)",
    /* zh_CN */ "WEP 加密（共享式）",
    /* zh_TW */ "WEP 加密（共用式）",

    // 80: WPA2 Encryption (AES)
    /* de    */ "WPA2-Verschlüsselung (AES)",
    /* en    */ "WPA2 Encryption (AES)",
    /* es    */ "Cifrado WPA2 (AES)",
    /* fr    */ "Chiffrement WPA2 (AES)",
    /* it    */ "Crittografia WPA2 (AES)",
    /* ja    */ "WPA2 暗号化（AES）",
    /* nl    */ "WPA2-versleuteling (AES)",
    /* ru    */ "Шифрование WPA2 (AES)",
    /* zh_CN */ "WPA2 加密（AES）",
    /* zh_TW */ "WPA2 加密（AES）",

    // 81: WPA2 Encryption (AES/TKIP)
    /* de    */ "WPA2-Verschlüsselung (AES/TKIP)",
    /* en    */ "WPA2 Encryption (AES/TKIP)",
    /* es    */ "Cifrado WPA2 (AES/TKIP)",
    /* fr    */ "Chiffrement WPA2 (AES/TKIP)",
    /* it    */ "Crittografia WPA2 (AES/TKIP)",
    /* ja    */ "WPA2 暗号化（AES/TKIP）",
    /* nl    */ "WPA2-versleuteling (AES/TKIP)",
    /* ru    */ "Шифрование WPA2 (AES/TKIP)",
    /* zh_CN */ "WPA2 加密（AES/TKIP）",
    /* zh_TW */ "WPA2 加密（AES/TKIP）",

    // 82: WPA2 Encryption
    /* de    */ "WPA2-Verschlüsselung",
    /* en    */ "WPA2 Encryption",
    /* es    */ "Cifrado WPA2",
    /* fr    */ "Chiffrement WPA2",
    /* it    */ "Crittografia WPA2",
    /* ja    */ "WPA2 暗号化",
    /* nl    */ "WPA2-versleuteling",
    /* ru    */ "Шифрование WPA2",
    /* zh_CN */ "WPA2 加密",
    /* zh_TW */ "WPA2 加密",

    // 83: WPA2 Encryption (TKIP)
    /* de    */ "WPA2-Verschlüsselung (TKIP)",
    /* en    */ "WPA2 Encryption (TKIP)",
    /* es    */ "Cifrado WPA2 (TKIP)",
    /* fr    */ "Chiffrement WPA2 (TKIP)",
    /* it    */ "Crittografia WPA2 (TKIP)",
    /* ja    */ "WPA2 暗号化（TKIP）",
    /* nl    */ "WPA2-versleuteling (TKIP)",
    /* ru    */ "Шифрование WPA2 (TKIP)",
    /* zh_CN */ "WPA2 加密（TKIP）",
    /* zh_TW */ "WPA2 加密（TKIP）",

    // 84: WPA Encryption (AES)
    /* de    */ "WPA-Verschlüsselung (AES)",
    /* en    */ "WPA Encryption (AES)",
    /* es    */ "Cifrado WPA (AES)",
    /* fr    */ "Chiffrement WPA (AES)",
    /* it    */ "Crittografia WPA (AES)",
    /* ja    */ "WPA 暗号化（AES）",
    /* nl    */ "WPA-versleuteling (AES)",
    /* ru    */ "Шифрование WPA (AES)",
    /* zh_CN */ "WPA 加密（AES）",
    /* zh_TW */ "WPA 加密（AES）",

    // 85: WPA Encryption (AES/TKIP)
    /* de    */ "WPA-Verschlüsselung (AES/TKIP)",
    /* en    */ "WPA Encryption (AES/TKIP)",
    /* es    */ "Cifrado WPA (AES/TKIP)",
    /* fr    */ "Chiffrement WPA (AES/TKIP)",
    /* it    */ "Crittografia WPA (AES/TKIP)",
    /* ja    */ "WPA 暗号化（AES/TKIP）",
    /* nl    */ "WPA-versleuteling (AES/TKIP)",
    /* ru    */ "Шифрование WPA (AES/TKIP)",
    /* zh_CN */ "WPA 加密（AES/TKIP）",
    /* zh_TW */ "WPA 加密（AES/TKIP）",

    // 86: WPA Encryption
    /* de    */ "WPA-Verschlüsselung",
    /* en    */ "WPA Encryption",
    /* es    */ "Cifrado WPA",
    /* fr    */ "Chiffrement WPA",
    /* it    */ "Crittografia WPA",
    /* ja    */ "WPA 暗号化",
    /* nl    */ "WPA-versleuteling",
    /* ru    */ "Шифрование WPA",
    /* zh_CN */ "WPA 加密",
    /* zh_TW */ "WPA 加密",

    // 87: WPA Encryption (TKIP)
    /* de    */ "WPA-Verschlüsselung (TKIP)",
    /* en    */ "WPA Encryption (TKIP)",
    /* es    */ "Cifrado WPA (TKIP)",
    /* fr    */ "Chiffrement WPA (TKIP)",
    /* it    */ "Crittografia WPA (TKIP)",
    /* ja    */ "WPA 暗号化（TKIP）",
    /* nl    */ "WPA-versleuteling (TKIP)",
    /* ru    */ "Шифрование WPA (TKIP)",
    /* zh_CN */ "WPA 加密（TKIP）",
    /* zh_TW */ "WPA 加密（TKIP）",

    // 88: WPA / WPA2 Encryption
    /* de    */ "WPA-/WPA2-Verschlüsselung",
    /* en    */ "WPA / WPA2 Encryption",
    /* es    */ "Cifrado WPA / WPA2",
    /* fr    */ "Chiffrement WPA / WPA2",
    /* it    */ "Crittografia WPA / WPA2",
    /* ja    */ "WPA / WPA2 暗号化",
    /* nl    */ "WPA-/WPA2-versleuteling",
    /* ru    */ "Шифрование WPA / WPA2",
    /* zh_CN */ "WPA / WPA2 加密",
    /* zh_TW */ "WPA / WPA2 加密",

    // 89: Enter hidden network name
    /* de    */ "Namen des verborgenen Netzwerks eingeben",
    /* en    */ "Enter hidden network name",
    /* es    */ "Introduzca el nombre de la red oculta",
    /* fr    */ "Saisissez le nom du réseau masqué",
    /* it    */ "Inserisci il nome della rete nascosta",
    /* ja    */ "非表示ネットワークの名前を入力してください",
    /* nl    */ "Naam van verborgen netwerk invoeren",
    /* ru    */ "Введите имя скрытой сети",
    /* zh_CN */ "输入隐藏网络的名称",
    /* zh_TW */ "輸入隱藏網路的名稱",

    // 90: Hidden Wi-Fi network security:
    /* de    */ "Sicherheit des verborgenen Wi-Fi-Netzwerks:",
    /* en    */ "Hidden Wi-Fi network security:",
    /* es    */ "Seguridad de la red Wi-Fi oculta:",
    /* fr    */ "Sécurité du réseau Wi-Fi masqué\u00A0:",
    /* it    */ "Sicurezza della rete Wi-Fi nascosta:",
    /* ja    */ "非表示 Wi-Fi ネットワークのセキュリティ：",
    /* nl    */ "Beveiliging van verborgen Wi-Fi-netwerk:",
    /* ru    */ "Защита скрытой сети Wi-Fi:",
    /* zh_CN */ "隐藏 Wi-Fi 网络的安全类型：",
    /* zh_TW */ "隱藏 Wi-Fi 網路的安全性類型：",

    // 91: Hidden Wi-Fi network name (SSID):
    /* de    */ "Name des verborgenen Wi-Fi-Netzwerks (SSID):",
    /* en    */ "Hidden Wi-Fi network name (SSID):",
    /* es    */ "Nombre de la red Wi-Fi oculta (SSID):",
    /* fr    */ "Nom du réseau Wi-Fi masqué (SSID)\u00A0:",
    /* it    */ "Nome della rete Wi-Fi nascosta (SSID):",
    /* ja    */ "非表示 Wi-Fi ネットワークの名前（SSID）：",
    /* nl    */ "Naam van verborgen Wi-Fi-netwerk (SSID):",
    /* ru    */ "Имя скрытой сети Wi-Fi (SSID):",
    /* zh_CN */ "隐藏 Wi-Fi 网络的名称（SSID）：",
    /* zh_TW */ "隱藏 Wi-Fi 網路的名稱（SSID）：",

    // 92: Wrong password
    /* de    */ "Falsches Passwort",
    /* en    */ "Wrong password",
    /* es    */ "Contraseña incorrecta",
    /* fr    */ "Mot de passe incorrect",
    /* it    */ "Password errata",
    /* ja    */ "パスワードが正しくありません",
    /* nl    */ "Onjuist wachtwoord",
    /* ru    */ "Неверный пароль",
    /* zh_CN */ "密码错误",
    /* zh_TW */ "密碼錯誤",

    // 93: Your Wi-Fi signal is too weak. Please bring the Weather Station closer to the...
    /* de    */ "Ihr Wi-Fi-Signal ist zu schwach. Bitte stellen Sie die Wetterstation näher an "
                "den Wi-Fi-Zugangspunkt und versuchen Sie es erneut.",
    /* en    */ "Your Wi-Fi signal is too weak. Please bring the Weather Station closer to the "
                "Wi-Fi access point and retry.",
    /* es    */ "La señal Wi-Fi es demasiado débil. Acerque la estación meteorológica al punto de "
                "acceso Wi-Fi y vuelva a intentarlo.",
    /* fr    */ "Votre signal Wi-Fi est trop faible. Veuillez rapprocher la station météo du "
                "point d'accès Wi-Fi et réessayer.",
    /* it    */ "Il segnale Wi-Fi è troppo debole. Avvicina la stazione meteo all'access point "
                "Wi-Fi e riprova.",
    /* ja    */ "Wi-Fi の電波が弱すぎます。ウェザーステーションを Wi-Fi アクセスポイントに近づけて、もう一度お試しください。",
    /* nl    */ "Uw Wi-Fi-signaal is te zwak. Plaats het weerstation dichter bij het "
                "Wi-Fi-toegangspunt en probeer het opnieuw.",
    /* ru    */ "Сигнал Wi-Fi слишком слабый. Поднесите метеостанцию ближе к точке доступа Wi-Fi "
                "и повторите попытку.",
    /* zh_CN */ "您的 Wi-Fi 信号太弱。请将气象站移近 Wi-Fi 接入点，然后重试。",
    /* zh_TW */ "您的 Wi-Fi 訊號太弱。請將氣象站移近 Wi-Fi 存取點，然後再試一次。",

    // 94: The Wi-Fi access point rejected the connection request. The reasons for that...
    /* de    */ "Der Wi-Fi-Zugangspunkt hat die Verbindungsanfrage abgelehnt. Mögliche "
                "Ursachen:<ul><li>Die Wetterstation kann nicht über öffentliche Wi-Fi-Netzwerke "
                "(Hotspots) und nicht über Firmen-Wi-Fi-Netzwerke, die Ports filtern, auf das "
                "Internet zugreifen.</li><li>Ihr Router verwendet einen "
                "MAC-Adressfilter.</li><li>Ihr Wi-Fi-Router hat eine Kopplungstaste, die Sie "
                "drücken müssen, bevor Sie Ihre Wetterstation verbinden.</li><li>Wenn das Problem "
                "weiterhin besteht, wenden Sie sich an den " SUPPORT_LINK("Orvalon-Support")
                ".</li></ul>",
    /* en    */ "The Wi-Fi access point rejected the connection request. The reasons for that can "
                "be that:<ul><li>The Weather Station cannot access the Internet through public "
                "Wi-Fi networks (HotSpot) and through enterprise Wi-Fi networks that filter "
                "ports.</li><li>Your router has MAC address filter.</li><li>Your Wi-Fi router has "
                "a pairing button you must push before trying to connect your Weather "
                "Station.</li><li> If the problem persists, contact the "
                SUPPORT_LINK("Orvalon Support") ".</li></ul>",
    /* es    */ "El punto de acceso Wi-Fi ha rechazado la solicitud de conexión. Los motivos "
                "pueden ser los siguientes:<ul><li>La estación meteorológica no puede acceder a "
                "Internet a través de redes Wi-Fi públicas (hotspots) ni de redes Wi-Fi "
                "empresariales que filtran puertos.</li><li>Su router tiene un filtro de "
                "direcciones MAC.</li><li>Su router Wi-Fi tiene un botón de emparejamiento que "
                "debe pulsar antes de intentar conectar la estación meteorológica.</li><li>Si el "
                "problema persiste, póngase en contacto con el "
                SUPPORT_LINK("soporte técnico de Orvalon") ".</li></ul>",
    /* fr    */ "Le point d'accès Wi-Fi a refusé la demande de connexion. Causes "
                "possibles\u00A0:<ul><li>La station météo ne peut pas accéder à Internet via les "
                "réseaux Wi-Fi publics (hotspots) ni via les réseaux Wi-Fi d'entreprise qui "
                "filtrent les ports.</li><li>Votre routeur filtre les adresses MAC.</li><li>Votre "
                "routeur Wi-Fi possède un bouton d'appairage sur lequel vous devez appuyer avant "
                "de connecter votre station météo.</li><li>Si le problème persiste, contactez le "
                SUPPORT_LINK("support Orvalon") ".</li></ul>",
    /* it    */ "L'access point Wi-Fi ha rifiutato la richiesta di connessione. Le cause "
                "possibili sono:<ul><li>La stazione meteo non può accedere a Internet tramite "
                "reti Wi-Fi pubbliche (hotspot) né tramite reti Wi-Fi aziendali che filtrano le "
                "porte.</li><li>Il router usa un filtro degli indirizzi MAC.</li><li>Il router "
                "Wi-Fi ha un pulsante di abbinamento da premere prima di connettere la stazione "
                "meteo.</li><li>Se il problema persiste, contatta l'"
                SUPPORT_LINK("assistenza Orvalon") ".</li></ul>",
    /* ja    */ "Wi-Fi アクセスポイントが接続要求を拒否しました。次のような原因が考えられます：<ul><li>ウェザーステーションは、公衆 Wi-Fi "
                "ネットワーク（ホットスポット）や、ポートを制限している企業の Wi-Fi ネットワーク経由ではインターネットに接続できません。</li><li>ルーターで "
                "MAC アドレスフィルターが有効になっています。</li><li>Wi-Fi "
                "ルーターにペアリングボタンがあり、ウェザーステーションを接続する前に押す必要があります。</li><li>問題が解決しない場合は、"
                SUPPORT_LINK("Orvalon サポート") "にお問い合わせください。</li></ul>",
    /* nl    */ "Het Wi-Fi-toegangspunt heeft de verbindingsaanvraag geweigerd. Mogelijke "
                "oorzaken:<ul><li>Het weerstation kan geen verbinding maken met internet via "
                "openbare Wi-Fi-netwerken (hotspots) en via bedrijfs-Wi-Fi-netwerken die poorten "
                "filteren.</li><li>Uw router gebruikt een MAC-adresfilter.</li><li>Uw "
                "Wi-Fi-router heeft een koppelknop die u moet indrukken voordat u uw weerstation "
                "verbindt.</li><li>Als het probleem blijft bestaan, neem dan contact op met de "
                SUPPORT_LINK("Orvalon-klantenservice") ".</li></ul>",
    /* ru    */ "Точка доступа Wi-Fi отклонила запрос на подключение. Возможные "
                "причины:<ul><li>Метеостанция не может выходить в Интернет через общедоступные "
                "сети Wi-Fi (хот-споты) и через корпоративные сети Wi-Fi, в которых фильтруются "
                "порты.</li><li>На вашем роутере включена фильтрация по MAC-адресам.</li><li>На "
                "вашем роутере Wi-Fi есть кнопка сопряжения, которую нужно нажать перед "
                "подключением метеостанции.</li><li>Если проблема не исчезнет, обратитесь в "
                SUPPORT_LINK("службу поддержки Orvalon") ".</li></ul>",
    /* zh_CN */ "Wi-Fi 接入点拒绝了连接请求。可能的原因如下：<ul><li>气象站无法通过公共 Wi-Fi 网络（热点）或过滤端口的企业 Wi-Fi "
                "网络访问互联网。</li><li>您的路由器启用了 MAC 地址过滤。</li><li>您的 Wi-Fi "
                "路由器有配对按钮，需要在连接气象站之前按下。</li><li>如果问题仍然存在，请联系" SUPPORT_LINK("Orvalon 技术支持")
                "。</li></ul>",
    /* zh_TW */ "Wi-Fi 存取點拒絕了連線要求。可能的原因如下：<ul><li>氣象站無法透過公共 Wi-Fi 網路（熱點）或會過濾連接埠的企業 Wi-Fi "
                "網路連上網際網路。</li><li>您的路由器啟用了 MAC 位址篩選。</li><li>您的 Wi-Fi "
                "路由器有配對按鈕，必須在連接氣象站之前按下。</li><li>如果問題持續發生，請聯絡" SUPPORT_LINK("Orvalon 技術支援")
                "。</li></ul>",

    // 95: The Wi-Fi signal from your router has been lost during the connection. Try on...
    /* de    */ "Das Wi-Fi-Signal Ihres Routers ist während des Verbindungsaufbaus verloren "
                "gegangen. Versuchen Sie eine der folgenden Lösungen:<ul><li>Stellen Sie die "
                "Wetterstation näher an den Wi-Fi-Router und versuchen Sie es "
                "erneut.</li><li>Starten Sie Ihren Wi-Fi-Router und die Wetterstation neu und "
                "versuchen Sie es erneut.</li><li>Wenn das Problem weiterhin besteht, wenden Sie "
                "sich an den " SUPPORT_LINK("Orvalon-Support") ".</li></ul>",
    /* en    */ "The Wi-Fi signal from your router has been lost during the connection. Try one "
                "of the following solutions:<ul><li>Bring the Weather Station closer to the Wi-Fi "
                "router and retry.</li><li>Restart your Wi-Fi router and the Weather Station and "
                "retry.</li><li> If the problem persists, contact the "
                SUPPORT_LINK("Orvalon Support") ".</li></ul>",
    /* es    */ "Se ha perdido la señal Wi-Fi de su router durante la conexión. Pruebe una de las "
                "siguientes soluciones:<ul><li>Acerque la estación meteorológica al router Wi-Fi "
                "y vuelva a intentarlo.</li><li>Reinicie su router Wi-Fi y la estación "
                "meteorológica y vuelva a intentarlo.</li><li>Si el problema persiste, póngase en "
                "contacto con el " SUPPORT_LINK("soporte técnico de Orvalon") ".</li></ul>",
    /* fr    */ "Le signal Wi-Fi de votre routeur a été perdu pendant la connexion. Essayez l'une "
                "des solutions suivantes\u00A0:<ul><li>Rapprochez la station météo du routeur "
                "Wi-Fi et réessayez.</li><li>Redémarrez votre routeur Wi-Fi et la station météo, "
                "puis réessayez.</li><li>Si le problème persiste, contactez le "
                SUPPORT_LINK("support Orvalon") ".</li></ul>",
    /* it    */ "Il segnale Wi-Fi del router è stato perso durante la connessione. Prova una "
                "delle seguenti soluzioni:<ul><li>Avvicina la stazione meteo al router Wi-Fi e "
                "riprova.</li><li>Riavvia il router Wi-Fi e la stazione meteo, quindi "
                "riprova.</li><li>Se il problema persiste, contatta l'"
                SUPPORT_LINK("assistenza Orvalon") ".</li></ul>",
    /* ja    */ "接続中にルーターからの Wi-Fi 信号が途切れました。次のいずれかをお試しください：<ul><li>ウェザーステーションを Wi-Fi "
                "ルーターに近づけて、もう一度お試しください。</li><li>Wi-Fi "
                "ルーターとウェザーステーションを再起動して、もう一度お試しください。</li><li>問題が解決しない場合は、"
                SUPPORT_LINK("Orvalon サポート") "にお問い合わせください。</li></ul>",
    /* nl    */ "Het Wi-Fi-signaal van uw router is tijdens het verbinden weggevallen. Probeer "
                "een van de volgende oplossingen:<ul><li>Plaats het weerstation dichter bij de "
                "Wi-Fi-router en probeer het opnieuw.</li><li>Start uw Wi-Fi-router en het "
                "weerstation opnieuw op en probeer het opnieuw.</li><li>Als het probleem blijft "
                "bestaan, neem dan contact op met de " SUPPORT_LINK("Orvalon-klantenservice")
                ".</li></ul>",
    /* ru    */ "Во время подключения пропал сигнал Wi-Fi от вашего роутера. Попробуйте одно из "
                "следующих решений:<ul><li>Поднесите метеостанцию ближе к роутеру Wi-Fi и "
                "повторите попытку.</li><li>Перезагрузите роутер Wi-Fi и метеостанцию и повторите "
                "попытку.</li><li>Если проблема не исчезнет, обратитесь в "
                SUPPORT_LINK("службу поддержки Orvalon") ".</li></ul>",
    /* zh_CN */ "连接过程中路由器的 Wi-Fi 信号丢失。请尝试以下解决方法之一：<ul><li>将气象站移近 Wi-Fi 路由器，然后重试。</li><li>重启 Wi-Fi "
                "路由器和气象站，然后重试。</li><li>如果问题仍然存在，请联系" SUPPORT_LINK("Orvalon 技术支持") "。</li></ul>",
    /* zh_TW */ "連線期間路由器的 Wi-Fi 訊號中斷。請嘗試下列其中一種解決方法：<ul><li>將氣象站移近 Wi-Fi 路由器，然後再試一次。</li><li>重新啟動 "
                "Wi-Fi 路由器和氣象站，然後再試一次。</li><li>如果問題持續發生，請聯絡" SUPPORT_LINK("Orvalon 技術支援")
                "。</li></ul>",

    // 96: The connection delay has timed out. Please retry to connect to your Wi-Fi acc...
    /* de    */ "Die Zeit für den Verbindungsaufbau ist abgelaufen. Bitte versuchen Sie erneut, "
                "eine Verbindung mit Ihrem Wi-Fi-Zugangspunkt herzustellen.",
    /* en    */ "The connection delay has timed out. Please retry to connect to your Wi-Fi access "
                "point.",
    /* es    */ "Se ha agotado el tiempo de espera de la conexión. Vuelva a intentar conectarse a "
                "su punto de acceso Wi-Fi.",
    /* fr    */ "Le délai de connexion a expiré. Veuillez réessayer de vous connecter à votre "
                "point d'accès Wi-Fi.",
    /* it    */ "Il tempo di connessione è scaduto. Riprova a connetterti all'access point Wi-Fi.",
    /* ja    */ "接続がタイムアウトしました。Wi-Fi アクセスポイントへの接続をもう一度お試しください。",
    /* nl    */ "Er is een time-out opgetreden bij het verbinden. Probeer opnieuw verbinding te "
                "maken met uw Wi-Fi-toegangspunt.",
    /* ru    */ "Время ожидания подключения истекло. Попробуйте снова подключиться к точке "
                "доступа Wi-Fi.",
    /* zh_CN */ "连接超时。请重新尝试连接到您的 Wi-Fi 接入点。",
    /* zh_TW */ "連線逾時。請重新嘗試連線到您的 Wi-Fi 存取點。",

    // 97: The connection delay has timed out. It could be due to an incorrect password....
    /* de    */ "Die Zeit für den Verbindungsaufbau ist abgelaufen. Möglicherweise ist das "
                "Passwort falsch. Bitte versuchen Sie erneut, eine Verbindung mit Ihrem "
                "Wi-Fi-Zugangspunkt herzustellen.",
    /* en    */ "The connection delay has timed out. It could be due to an incorrect password. "
                "Please retry to connect to your Wi-Fi access point.",
    /* es    */ "Se ha agotado el tiempo de espera de la conexión. Puede deberse a una contraseña "
                "incorrecta. Vuelva a intentar conectarse a su punto de acceso Wi-Fi.",
    /* fr    */ "Le délai de connexion a expiré. Le mot de passe est peut-être incorrect. "
                "Veuillez réessayer de vous connecter à votre point d'accès Wi-Fi.",
    /* it    */ "Il tempo di connessione è scaduto. La password potrebbe essere errata. Riprova a "
                "connetterti all'access point Wi-Fi.",
    /* ja    */ "接続がタイムアウトしました。パスワードが正しくない可能性があります。Wi-Fi アクセスポイントへの接続をもう一度お試しください。",
    /* nl    */ "Er is een time-out opgetreden bij het verbinden. Misschien is het wachtwoord "
                "onjuist. Probeer opnieuw verbinding te maken met uw Wi-Fi-toegangspunt.",
    /* ru    */ "Время ожидания подключения истекло. Возможно, введён неверный пароль. Попробуйте "
                "снова подключиться к точке доступа Wi-Fi.",
    /* zh_CN */ "连接超时，可能是密码不正确。请重新尝试连接到您的 Wi-Fi 接入点。",
    /* zh_TW */ "連線逾時，可能是密碼不正確。請重新嘗試連線到您的 Wi-Fi 存取點。",

    // 98: Wi-Fi Password:
    /* de    */ "Wi-Fi-Passwort:",
    /* en    */ "Wi-Fi Password:",
    /* es    */ "Contraseña Wi-Fi:",
    /* fr    */ "Mot de passe Wi-Fi\u00A0:",
    /* it    */ "Password Wi-Fi:",
    /* ja    */ "Wi-Fi パスワード：",
    /* nl    */ "Wi-Fi-wachtwoord:",
    /* ru    */ "Пароль Wi-Fi:",
    /* zh_CN */ "Wi-Fi 密码：",
    /* zh_TW */ "Wi-Fi 密碼：",

    // 99: Wi-Fi network not found. Please check the name of the Wi-Fi access point you...
    /* de    */ "Wi-Fi-Netzwerk nicht gefunden. Bitte überprüfen Sie den Namen des gesuchten "
                "Wi-Fi-Zugangspunkts.",
    /* en    */ "Wi-Fi network not found. Please check the name of the Wi-Fi access point you are "
                "looking for.",
    /* es    */ "No se ha encontrado la red Wi-Fi. Compruebe el nombre del punto de acceso Wi-Fi "
                "que busca.",
    /* fr    */ "Réseau Wi-Fi introuvable. Veuillez vérifier le nom du point d'accès Wi-Fi que "
                "vous recherchez.",
    /* it    */ "Rete Wi-Fi non trovata. Controlla il nome dell'access point Wi-Fi che stai "
                "cercando.",
    /* ja    */ "Wi-Fi ネットワークが見つかりません。お探しの Wi-Fi アクセスポイントの名前を確認してください。",
    /* nl    */ "Wi-Fi-netwerk niet gevonden. Controleer de naam van het Wi-Fi-toegangspunt dat u "
                "zoekt.",
    /* ru    */ "Сеть Wi-Fi не найдена. Проверьте имя точки доступа Wi-Fi, которую вы ищете.",
    /* zh_CN */ "未找到 Wi-Fi 网络。请检查您要查找的 Wi-Fi 接入点的名称。",
    /* zh_TW */ "找不到 Wi-Fi 網路。請檢查您要尋找的 Wi-Fi 存取點名稱。",

    // 100: Congratulations, your Weather Station has been detected! We will now proceed...
    /* de    */ "Herzlichen Glückwunsch, Ihre Wetterstation wurde erkannt! Als Nächstes folgt "
                "ihre Wi-Fi-Konfiguration.",
    /* en    */ "Congratulations, your Weather Station has been detected! We will now proceed to "
                "its Wi-Fi configuration.",
    /* es    */ "¡Enhorabuena, se ha detectado su estación meteorológica! A continuación, "
                "configuraremos su conexión Wi-Fi.",
    /* fr    */ "Félicitations, votre station météo a été détectée\u00A0! Nous allons maintenant "
                "procéder à sa configuration Wi-Fi.",
    /* it    */ "Congratulazioni, la stazione meteo è stata rilevata! Ora passiamo alla sua "
                "configurazione Wi-Fi.",
    /* ja    */ "おめでとうございます。ウェザーステーションが検出されました！続いて Wi-Fi の設定を行います。",
    /* nl    */ "Gefeliciteerd, uw weerstation is gevonden! We gaan nu verder met de "
                "Wi-Fi-configuratie.",
    /* ru    */ "Поздравляем, ваша метеостанция обнаружена! Теперь перейдём к настройке Wi-Fi.",
    /* zh_CN */ "恭喜，已检测到您的气象站！接下来将进行 Wi-Fi 配置。",
    /* zh_TW */ "恭喜，已偵測到您的氣象站！接下來將進行 Wi-Fi 設定。",

    // 101: Update done! We will now proceed to your Weather Station's Wi-Fi configuration.
    /* de    */ "Update abgeschlossen! Als Nächstes folgt die Wi-Fi-Konfiguration Ihrer "
                "Wetterstation.",
    /* en    */ "Update done! We will now proceed to your Weather Station's Wi-Fi configuration.",
    /* es    */ "¡Actualización completada! A continuación, configuraremos la conexión Wi-Fi de "
                "su estación meteorológica.",
    /* fr    */ "Mise à jour terminée\u00A0! Nous allons maintenant procéder à la configuration "
                "Wi-Fi de votre station météo.",
    /* it    */ "Aggiornamento completato! Ora passiamo alla configurazione Wi-Fi della stazione "
                "meteo.",
    /* ja    */ "更新が完了しました！ 続いてウェザーステーションの Wi-Fi 設定を行います。",
    /* nl    */ "Update voltooid! We gaan nu verder met de Wi-Fi-configuratie van uw weerstation.",
    /* ru    */ "Обновление завершено! Теперь перейдём к настройке Wi-Fi вашей метеостанции.",
    /* zh_CN */ "更新完成！接下来将进行气象站的 Wi-Fi 配置。",
    /* zh_TW */ "更新完成！接下來將進行氣象站的 Wi-Fi 設定。",

    // 102: There are no Wi-Fi networks available
    /* de    */ "Keine Wi-Fi-Netzwerke verfügbar",
    /* en    */ "There are no Wi-Fi networks available",
    /* es    */ "No hay redes Wi-Fi disponibles",
    /* fr    */ "Aucun réseau Wi-Fi disponible",
    /* it    */ "Nessuna rete Wi-Fi disponibile",
    /* ja    */ "利用できる Wi-Fi ネットワークがありません",
    /* nl    */ "Er zijn geen Wi-Fi-netwerken beschikbaar",
    /* ru    */ "Нет доступных сетей Wi-Fi",
    /* zh_CN */ "没有可用的 Wi-Fi 网络",
    /* zh_TW */ "沒有可用的 Wi-Fi 網路",

    // 103: &Search for Wi-Fi networks
    /* de    */ "Nach Wi-Fi-Netzwerken &suchen",
    /* en    */ "&Search for Wi-Fi networks",
    /* es    */ "&Buscar redes Wi-Fi",
    /* fr    */ "&Rechercher des réseaux Wi-Fi",
    /* it    */ "&Cerca reti Wi-Fi",
    /* ja    */ "Wi-Fi ネットワークを検索(&S)",
    /* nl    */ "&Zoeken naar Wi-Fi-netwerken",
    /* ru    */ "&Найти сети Wi-Fi",
    /* zh_CN */ "搜索 Wi-Fi 网络(&S)",
    /* zh_TW */ "搜尋 Wi-Fi 網路(&S)",

    // 104: Sorry, we were unable to save your Wi-Fi configuration to the weather station.
    /* de    */ "Ihre Wi-Fi-Konfiguration konnte leider nicht auf der Wetterstation gespeichert "
                "werden.",
    /* en    */ "Sorry, we were unable to save your Wi-Fi configuration to the weather station.",
    /* es    */ "Lo sentimos, no hemos podido guardar su configuración Wi-Fi en la estación "
                "meteorológica.",
    /* fr    */ "Désolé, nous n'avons pas pu enregistrer votre configuration Wi-Fi sur la station "
                "météo.",
    /* it    */ "Spiacenti, non è stato possibile salvare la configurazione Wi-Fi sulla stazione "
                "meteo.",
    /* ja    */ "Wi-Fi 設定をウェザーステーションに保存できませんでした。",
    /* nl    */ "Uw Wi-Fi-configuratie kon helaas niet op het weerstation worden opgeslagen.",
    /* ru    */ "К сожалению, не удалось сохранить настройки Wi-Fi на метеостанции.",
    /* zh_CN */ "抱歉，无法将您的 Wi-Fi 配置保存到气象站。",
    /* zh_TW */ "很抱歉，無法將您的 Wi-Fi 設定儲存到氣象站。",

    // 105: Looking for Wi-Fi networks...
    /* de    */ "Suche nach Wi-Fi-Netzwerken...",
    /* en    */ "Looking for Wi-Fi networks...",
    /* es    */ "Buscando redes Wi-Fi...",
    /* fr    */ "Recherche de réseaux Wi-Fi...",
    /* it    */ "Ricerca di reti Wi-Fi in corso...",
    /* ja    */ "Wi-Fi ネットワークを検索しています...",
    /* nl    */ "Zoeken naar Wi-Fi-netwerken...",
    /* ru    */ "Поиск сетей Wi-Fi...",
    /* zh_CN */ "正在搜索 Wi-Fi 网络...",
    /* zh_TW */ "正在搜尋 Wi-Fi 網路...",

    // 106: S&earch
    /* de    */ "Such&en",
    /* en    */ "S&earch",
    /* es    */ "B&uscar",
    /* fr    */ "R&echercher",
    /* it    */ "C&erca",
    /* ja    */ "検索(&E)",
    /* nl    */ "Zo&eken",
    /* ru    */ "П&оиск",
    /* zh_CN */ "搜索(&E)",
    /* zh_TW */ "搜尋(&E)",

    // 107: Please select a Wi-Fi network
    /* de    */ "Bitte wählen Sie ein Wi-Fi-Netzwerk aus",
    /* en    */ "Please select a Wi-Fi network",
    /* es    */ "Seleccione una red Wi-Fi",
    /* fr    */ "Veuillez sélectionner un réseau Wi-Fi",
    /* it    */ "Seleziona una rete Wi-Fi",
    /* ja    */ "Wi-Fi ネットワークを選択してください",
    /* nl    */ "Selecteer een Wi-Fi-netwerk",
    /* ru    */ "Выберите сеть Wi-Fi",
    /* zh_CN */ "请选择一个 Wi-Fi 网络",
    /* zh_TW */ "請選擇一個 Wi-Fi 網路",

    // 108: The Weather Station could not connect to your gateway. Please enter IP static...
    /* de    */ "Die Wetterstation konnte keine Verbindung zu Ihrem Gateway herstellen. Bitte "
                "geben Sie unten statische IP-Einstellungen ein.",
    /* en    */ "The Weather Station could not connect to your gateway. Please enter IP static "
                "parameters below.",
    /* es    */ "La estación meteorológica no ha podido conectarse a su puerta de enlace. "
                "Introduzca a continuación los parámetros de IP estática.",
    /* fr    */ "La station météo n'a pas pu se connecter à votre passerelle. Veuillez saisir "
                "ci-dessous des paramètres IP statiques.",
    /* it    */ "La stazione meteo non è riuscita a connettersi al gateway. Inserisci qui sotto i "
                "parametri IP statici.",
    /* ja    */ "ウェザーステーションがゲートウェイに接続できませんでした。下に固定 IP 設定を入力してください。",
    /* nl    */ "Het weerstation kon geen verbinding maken met uw gateway. Voer hieronder "
                "statische IP-instellingen in.",
    /* ru    */ "Метеостанции не удалось подключиться к шлюзу. Введите ниже статические параметры "
                "IP.",
    /* zh_CN */ "气象站无法连接到您的网关。请在下方输入静态 IP 参数。",
    /* zh_TW */ "氣象站無法連線到您的閘道。請在下方輸入靜態 IP 參數。",

    // 109: Reset password
    /* de    */ "Passwort erneut eingeben",
    /* en    */ "Reset password",
    /* es    */ "Volver a introducir la contraseña",
    /* fr    */ "Ressaisir le mot de passe",
    /* it    */ "Reinserisci la password",
    /* ja    */ "パスワードを再入力",
    /* nl    */ "Wachtwoord opnieuw invoeren",
    /* ru    */ "Ввести пароль заново",
    /* zh_CN */ "重新输入密码",
    /* zh_TW */ "重新輸入密碼",

    // 110: Set IP static parameters
    /* de    */ "Statische IP-Einstellungen festlegen",
    /* en    */ "Set IP static parameters",
    /* es    */ "Establecer parámetros de IP estática",
    /* fr    */ "Définir des paramètres IP statiques",
    /* it    */ "Imposta parametri IP statici",
    /* ja    */ "固定 IP を設定",
    /* nl    */ "Statische IP-instellingen opgeven",
    /* ru    */ "Задать статические параметры IP",
    /* zh_CN */ "设置静态 IP 参数",
    /* zh_TW */ "設定靜態 IP 參數",

    // 111: Your Wi-Fi network did not automatically provide an IP address for your Weath...
    /* de    */ "Ihr Wi-Fi-Netzwerk hat Ihrer Wetterstation nicht automatisch eine IP-Adresse "
                "zugewiesen. Bitte geben Sie statische IP-Einstellungen ein.",
    /* en    */ "Your Wi-Fi network did not automatically provide an IP address for your Weather "
                "Station. Please enter IP static parameters.",
    /* es    */ "Su red Wi-Fi no ha proporcionado automáticamente una dirección IP a su estación "
                "meteorológica. Introduzca los parámetros de IP estática.",
    /* fr    */ "Votre réseau Wi-Fi n'a pas attribué automatiquement d'adresse IP à votre station "
                "météo. Veuillez saisir des paramètres IP statiques.",
    /* it    */ "La rete Wi-Fi non ha assegnato automaticamente un indirizzo IP alla stazione "
                "meteo. Inserisci i parametri IP statici.",
    /* ja    */ "Wi-Fi ネットワークからウェザーステーションに IP アドレスが自動的に割り当てられませんでした。固定 IP 設定を入力してください。",
    /* nl    */ "Uw Wi-Fi-netwerk heeft uw weerstation niet automatisch een IP-adres gegeven. "
                "Voer statische IP-instellingen in.",
    /* ru    */ "Ваша сеть Wi-Fi не выдала метеостанции IP-адрес автоматически. Введите "
                "статические параметры IP.",
    /* zh_CN */ "您的 Wi-Fi 网络未自动为气象站分配 IP 地址。请输入静态 IP 参数。",
    /* zh_TW */ "您的 Wi-Fi 網路未自動為氣象站指派 IP 位址。請輸入靜態 IP 參數。",

    // 112: Your router did not automatically provide an IP address for your Weather Stat...
    /* de    */ "Ihr Router hat Ihrer Wetterstation nicht automatisch eine IP-Adresse zugewiesen. "
                "Mögliche Ursachen:<ul><li>Sie haben ein falsches Passwort "
                "eingegeben.</li><li>Sie müssen statische IP-Einstellungen "
                "festlegen.</li></ul>Bitte wählen Sie unten eine Aktion aus:",
    /* en    */ "Your router did not automatically provide an IP address for your Weather "
                "Station. Reasons could be that:<ul><li>You entered a wrong password.</li><li>You "
                "have to set IP static parameters.</li></ul>Please choose one action below:",
    /* es    */ "Su router no ha proporcionado automáticamente una dirección IP a su estación "
                "meteorológica. Los motivos pueden ser los siguientes:<ul><li>Ha introducido una "
                "contraseña incorrecta.</li><li>Debe establecer parámetros de IP "
                "estática.</li></ul>Elija una de las siguientes acciones:",
    /* fr    */ "Votre routeur n'a pas attribué automatiquement d'adresse IP à votre station "
                "météo. Causes possibles\u00A0:<ul><li>Vous avez saisi un mot de passe "
                "incorrect.</li><li>Vous devez définir des paramètres IP "
                "statiques.</li></ul>Veuillez choisir une action ci-dessous\u00A0:",
    /* it    */ "Il router non ha assegnato automaticamente un indirizzo IP alla stazione meteo. "
                "Le cause possibili sono:<ul><li>Hai inserito una password errata.</li><li>Devi "
                "impostare parametri IP statici.</li></ul>Scegli una delle azioni seguenti:",
    /* ja    */ "ルーターからウェザーステーションに IP "
                "アドレスが自動的に割り当てられませんでした。次のような原因が考えられます：<ul><li>入力したパスワードが正しくありません。</li><li>固定 IP "
                "の設定が必要です。</li></ul>以下から操作を選択してください：",
    /* nl    */ "Uw router heeft uw weerstation niet automatisch een IP-adres gegeven. Mogelijke "
                "oorzaken:<ul><li>U hebt een onjuist wachtwoord ingevoerd.</li><li>U moet "
                "statische IP-instellingen opgeven.</li></ul>Kies hieronder een actie:",
    /* ru    */ "Ваш роутер не выдал метеостанции IP-адрес автоматически. Возможные "
                "причины:<ul><li>Вы ввели неверный пароль.</li><li>Нужно задать статические "
                "параметры IP.</li></ul>Выберите действие ниже:",
    /* zh_CN */ "您的路由器未自动为气象站分配 IP 地址。可能的原因如下：<ul><li>您输入的密码错误。</li><li>您需要设置静态 IP "
                "参数。</li></ul>请在下方选择一项操作：",
    /* zh_TW */ "您的路由器未自動為氣象站指派 IP 位址。可能的原因如下：<ul><li>您輸入的密碼錯誤。</li><li>您需要設定靜態 IP "
                "參數。</li></ul>請在下方選擇一項操作：",

    // 113: The Weather Station could not connect to the Domain Name Server (DNS). Please...
    /* de    */ "Die Wetterstation konnte keine Verbindung zum DNS-Server (Domain Name Server) "
                "herstellen. Bitte geben Sie unten statische IP-Einstellungen ein.",
    /* en    */ "The Weather Station could not connect to the Domain Name Server (DNS). Please "
                "enter IP static parameters below.",
    /* es    */ "La estación meteorológica no ha podido conectarse al servidor de nombres de "
                "dominio (DNS). Introduzca a continuación los parámetros de IP estática.",
    /* fr    */ "La station météo n'a pas pu se connecter au serveur de noms de domaine (DNS). "
                "Veuillez saisir ci-dessous des paramètres IP statiques.",
    /* it    */ "La stazione meteo non è riuscita a connettersi al server dei nomi di dominio "
                "(DNS). Inserisci qui sotto i parametri IP statici.",
    /* ja    */ "ウェザーステーションが DNS サーバー（ドメインネームサーバー）に接続できませんでした。下に固定 IP 設定を入力してください。",
    /* nl    */ "Het weerstation kon geen verbinding maken met de DNS-server (Domain Name "
                "Server). Voer hieronder statische IP-instellingen in.",
    /* ru    */ "Метеостанции не удалось подключиться к DNS-серверу (серверу доменных имён). "
                "Введите ниже статические параметры IP.",
    /* zh_CN */ "气象站无法连接到域名服务器（DNS）。请在下方输入静态 IP 参数。",
    /* zh_TW */ "氣象站無法連線到網域名稱伺服器（DNS）。請在下方輸入靜態 IP 參數。",

    // 114: Static IP settings:
    /* de    */ "Statische IP-Einstellungen:",
    /* en    */ "Static IP settings:",
    /* es    */ "Parámetros de IP estática:",
    /* fr    */ "Paramètres IP statiques\u00A0:",
    /* it    */ "Parametri IP statici:",
    /* ja    */ "固定 IP 設定：",
    /* nl    */ "Statische IP-instellingen:",
    /* ru    */ "Статические параметры IP:",
    /* zh_CN */ "静态 IP 设置：",
    /* zh_TW */ "靜態 IP 設定：",

    // 115: Default gateway:
    /* de    */ "Standard-Gateway:",
    /* en    */ "Default gateway:",
    /* es    */ "Puerta de enlace predeterminada:",
    /* fr    */ "Passerelle par défaut\u00A0:",
    /* it    */ "Gateway predefinito:",
    /* ja    */ "デフォルトゲートウェイ：",
    /* nl    */ "Standaardgateway:",
    /* ru    */ "Основной шлюз:",
    /* zh_CN */ "默认网关：",
    /* zh_TW */ "預設閘道：",

    // 116: Primary DNS server:
    /* de    */ "Primärer DNS-Server:",
    /* en    */ "Primary DNS server:",
    /* es    */ "Servidor DNS principal:",
    /* fr    */ "Serveur DNS principal\u00A0:",
    /* it    */ "Server DNS primario:",
    /* ja    */ "プライマリ DNS サーバー：",
    /* nl    */ "Primaire DNS-server:",
    /* ru    */ "Основной DNS-сервер:",
    /* zh_CN */ "首选 DNS 服务器：",
    /* zh_TW */ "主要 DNS 伺服器：",

    // 117: Secondary DNS server:
    /* de    */ "Sekundärer DNS-Server:",
    /* en    */ "Secondary DNS server:",
    /* es    */ "Servidor DNS secundario:",
    /* fr    */ "Serveur DNS secondaire\u00A0:",
    /* it    */ "Server DNS secondario:",
    /* ja    */ "セカンダリ DNS サーバー：",
    /* nl    */ "Secundaire DNS-server:",
    /* ru    */ "Дополнительный DNS-сервер:",
    /* zh_CN */ "备用 DNS 服务器：",
    /* zh_TW */ "次要 DNS 伺服器：",

    // 118: The IP configuration has failed. Please check the entered parameters.
    /* de    */ "Die IP-Konfiguration ist fehlgeschlagen. Bitte überprüfen Sie die eingegebenen "
                "Einstellungen.",
    /* en    */ "The IP configuration has failed. Please check the entered parameters.",
    /* es    */ "La configuración IP ha fallado. Compruebe los parámetros introducidos.",
    /* fr    */ "La configuration IP a échoué. Veuillez vérifier les paramètres saisis.",
    /* it    */ "La configurazione IP non è riuscita. Controlla i parametri inseriti.",
    /* ja    */ "IP の設定に失敗しました。入力した設定を確認してください。",
    /* nl    */ "De IP-configuratie is mislukt. Controleer de ingevoerde instellingen.",
    /* ru    */ "Не удалось настроить IP. Проверьте введённые параметры.",
    /* zh_CN */ "IP 配置失败。请检查输入的参数。",
    /* zh_TW */ "IP 設定失敗。請檢查輸入的參數。",

    // 119: IP Address:
    /* de    */ "IP-Adresse:",
    /* en    */ "IP Address:",
    /* es    */ "Dirección IP:",
    /* fr    */ "Adresse IP\u00A0:",
    /* it    */ "Indirizzo IP:",
    /* ja    */ "IP アドレス：",
    /* nl    */ "IP-adres:",
    /* ru    */ "IP-адрес:",
    /* zh_CN */ "IP 地址：",
    /* zh_TW */ "IP 位址：",

    // 120: Netmask:
    /* de    */ "Netzmaske:",
    /* en    */ "Netmask:",
    /* es    */ "Máscara de red:",
    /* fr    */ "Masque de sous-réseau\u00A0:",
    /* it    */ "Maschera di rete:",
    /* ja    */ "サブネットマスク：",
    /* nl    */ "Netmasker:",
    /* ru    */ "Маска подсети:",
    /* zh_CN */ "子网掩码：",
    /* zh_TW */ "子網路遮罩：",

    // 121: Weather Station MAC address:
    /* de    */ "MAC-Adresse der Wetterstation:",
    /* en    */ "Weather Station MAC address:",
    /* es    */ "Dirección MAC de la estación meteorológica:",
    /* fr    */ "Adresse MAC de la station météo\u00A0:",
    /* it    */ "Indirizzo MAC della stazione meteo:",
    /* ja    */ "ウェザーステーションの MAC アドレス：",
    /* nl    */ "MAC-adres van weerstation:",
    /* ru    */ "MAC-адрес метеостанции:",
    /* zh_CN */ "气象站 MAC 地址：",
    /* zh_TW */ "氣象站 MAC 位址：",

    // 122: Checking connectivity...
    /* de    */ "Internetverbindung wird überprüft...",
    /* en    */ "Checking connectivity...",
    /* es    */ "Comprobando la conectividad...",
    /* fr    */ "Vérification de la connectivité...",
    /* it    */ "Verifica della connettività in corso...",
    /* ja    */ "接続状態を確認しています...",
    /* nl    */ "Connectiviteit controleren...",
    /* ru    */ "Проверка доступа к сети...",
    /* zh_CN */ "正在检查连通性...",
    /* zh_TW */ "正在檢查連線狀態...",

    // 123: Connecting...
    /* de    */ "Verbindung wird hergestellt...",
    /* en    */ "Connecting...",
    /* es    */ "Conectando...",
    /* fr    */ "Connexion en cours...",
    /* it    */ "Connessione in corso...",
    /* ja    */ "接続しています...",
    /* nl    */ "Verbinden...",
    /* ru    */ "Подключение...",
    /* zh_CN */ "正在连接...",
    /* zh_TW */ "正在連線...",

    // 124: Saving configuration...
    /* de    */ "Konfiguration wird gespeichert...",
    /* en    */ "Saving configuration...",
    /* es    */ "Guardando la configuración...",
    /* fr    */ "Enregistrement de la configuration...",
    /* it    */ "Salvataggio della configurazione in corso...",
    /* ja    */ "設定を保存しています...",
    /* nl    */ "Configuratie opslaan...",
    /* ru    */ "Сохранение настроек...",
    /* zh_CN */ "正在保存配置...",
    /* zh_TW */ "正在儲存設定...",

    // 125: Connected. Try DHCP...
    /* de    */ "Verbunden. DHCP wird versucht...",
    /* en    */ "Connected. Try DHCP...",
    /* es    */ "Conectada. Probando DHCP...",
    /* fr    */ "Connectée. Essai en DHCP...",
    /* it    */ "Connessa. Tentativo DHCP in corso...",
    /* ja    */ "接続しました。DHCP を試しています...",
    /* nl    */ "Verbonden. DHCP proberen...",
    /* ru    */ "Подключено. Попытка получить адрес по DHCP...",
    /* zh_CN */ "已连接。正在尝试 DHCP...",
    /* zh_TW */ "已連線。正在嘗試 DHCP...",
};
